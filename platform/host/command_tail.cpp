#include "platform/host/command_tail.h"

#include "platform/services/limits.h"

namespace {
Text commandTail;
}  // namespace

void SetCommandTail(int argc, char** argv) {
  TextClear(commandTail);
  for (int i = 1; i < argc && commandTail.length < kMaxTailLength; ++i) {
    TextAppend(commandTail, " ");
    TextAppend(commandTail, argv[i]);
  }
  if (commandTail.length > kMaxTailLength) commandTail.length = kMaxTailLength;
}

const Text& CommandTail() { return commandTail; }
