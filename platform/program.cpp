#include "platform/program.h"

#include "platform/services/errors.h"
#include "platform/services/process.h"

namespace {

constexpr int kMaxHooks = 8;
ExitHook hooks[kMaxHooks];
int hookCount;

void RunExitHooks() {
  // Each hook leaves the list before it runs, so an end reached inside a hook
  // goes on with the hooks registered before it.
  while (hookCount > 0) hooks[--hookCount]();
}

}  // namespace

void PlatformStartup() {
  hookCount = 0;
  BackendStartup();
}

void AddExitHook(ExitHook hook) {
  for (int i = 0; i < hookCount; ++i) {
    if (hooks[i] == hook) return;
  }
  if (hookCount == kMaxHooks) RuntimeError(ErrOutOfMemory, SiteExitHooks);
  hooks[hookCount++] = hook;
}

void Halt(ExitCode code) {
  RunExitHooks();
  DosExit(uint8_t(code));
}

void RuntimeError(uint16_t code, ErrorSite site) {
  RunExitHooks();
  RuntimeErrorLine line = RuntimeErrorText(code, site);
  DosWriteStandardOutput(line.bytes, sizeof line.bytes);
  DosExit(uint8_t(code));
}

void FailOnError(uint16_t code, ErrorSite site) {
  if (code != 0) RuntimeError(code, site);
}

void FirstArgument(Text& argument) {
  Text tail;
  DosCommandTail(tail);
  TextClear(argument);
  uint8_t i = 0;
  while (i < tail.length && tail.bytes[i] <= ' ') ++i;
  uint8_t start = i;
  while (i < tail.length && tail.bytes[i] > ' ') ++i;
  TextAppendBytes(argument, tail.bytes + start, uint8_t(i - start));
}
