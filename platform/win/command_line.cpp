#include "platform/win/command_line.h"

#include "platform/services/limits.h"
#include "platform/win/oem_text.h"

namespace {

Text commandTail;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

void SetCommandLine(const wchar_t* commandLine) {
  const wchar_t* rest = commandLine;
  if (*rest == L'"') {
    ++rest;
    while (*rest != 0 && *rest != L'"') ++rest;
    if (*rest == L'"') ++rest;
  } else {
    while (*rest != 0 && !IsBlank(*rest)) ++rest;
  }
  int length = 0;
  while (rest[length] != 0 && length < 255) ++length;
  AsOemText(rest, length, commandTail);
  if (commandTail.length > kMaxTailLength) commandTail.length = kMaxTailLength;
}

const Text& CommandTail() { return commandTail; }
