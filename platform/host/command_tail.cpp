#include "platform/host/command_tail.h"

#include "platform/dos.h"
#include "platform/text.h"

namespace {
constexpr uint8_t kTailLimit = 126;
Text commandTail;
}  // namespace

void SetCommandTail(int argc, char** argv) {
  TextClear(commandTail);
  for (int i = 1; i < argc && commandTail.length < kTailLimit; ++i) {
    TextAppend(commandTail, " ");
    TextAppend(commandTail, argv[i]);
  }
  if (commandTail.length > kTailLimit) commandTail.length = kTailLimit;
}

void DosCommandTail(Text& tail) { tail = commandTail; }
