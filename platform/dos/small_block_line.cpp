// The line of the run-time error that the entry code writes when DOS gave the
// program a block smaller than its 64 KB segment. It is made at compile time
// and placed beside that code at the start of the image, since the data, BSS
// and stack may lie beyond the block, and the image's end, under the stack
// that the entry code then moves to the block's top, may be overwritten.
#include "platform/program.h"
#include "platform/services/errors.h"

extern "C" constinit const RuntimeErrorLine smallBlockLine __attribute__((section(".text.entry.line"))) =
    RuntimeErrorText(ErrOutOfMemory, SiteSmallBlock);
static_assert(sizeof smallBlockLine == 33, "entry.S writes 33 bytes");
