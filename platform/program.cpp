#include "platform/program.h"

#include "platform/services/process.h"

namespace {

constexpr int kMaxHooks = 8;
ExitHook hooks[kMaxHooks];
int hookCount;

void AppendHex4(Text& line, uint16_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) {
    uint8_t digit = uint8_t(kDigits[(value >> shift) & 0xF]);
    TextAppendBytes(line, &digit, 1);
  }
}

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

void Halt(uint8_t code) {
  RunExitHooks();
  DosExit(code);
}

void RuntimeError(uint16_t code, ErrorSite site) {
  RunExitHooks();
  Text line;
  TextClear(line);
  TextAppend(line, "Runtime error ");
  uint8_t digits[3] = {uint8_t('0' + code / 100 % 10), uint8_t('0' + code / 10 % 10),
                       uint8_t('0' + code % 10)};
  TextAppendBytes(line, digits, 3);
  TextAppend(line, " at ");
  AppendHex4(line, uint16_t(site >> 16));
  TextAppend(line, ":");
  AppendHex4(line, uint16_t(site));
  TextAppend(line, ".\r\n");
  DosWriteStandardOutput(line.bytes, line.length);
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
