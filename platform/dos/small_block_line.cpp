// The run-time error line that the entry code writes when DOS gave the
// program a block smaller than its 64 KB segment. The line is made at
// compile time and placed beside the entry code at the start of the image.
// It cannot lie anywhere else: the data, BSS and stack may lie beyond the
// block, and the entry code moves the stack to the block's top, where it may
// overwrite the end of the image.
#include "platform/program.h"
#include "platform/services/errors.h"

extern "C" constinit const RuntimeErrorLine smallBlockLine __attribute__((section(".text.entry.line"))) =
    RuntimeErrorText(ErrOutOfMemory, SiteSmallBlock);
static_assert(sizeof smallBlockLine == 33, "entry.S writes 33 bytes");
