// The process as DOS sees it: start-up, version, command tail, environment,
// standard output, exit.
#include "platform/services/process.h"

#include <windows.h>

#include "platform/services/errors.h"
#include "platform/services/limits.h"
#include "platform/win/command_line.h"

namespace {

Text commandTail;

// UTF-16 text as bytes of the OEM code page, cut at 255 bytes. A character
// the code page lacks is '?', which no name takes, never a look-alike that
// Windows would pick for it (a backslash for a full-width one, l for an l
// with a stroke): a name is the one typed, or none.
void AsOemText(const wchar_t* text, int length, Text& out) {
  char bytes[1024];
  int made = length == 0 ? 0
                         : WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text, length, bytes, sizeof bytes,
                                               nullptr, nullptr);
  TextClear(out);
  TextAppendBytes(out, reinterpret_cast<const uint8_t*>(bytes), size_t(made));
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Where the program has no console, its console lines go to standard
// output. One that it started without (a detached process) or that cannot
// be written (opened for reading) would fail the first of them and end
// the run: it is held open on NUL instead, as the Linux build holds one on
// /dev/null. A full disk is no such case; its writes come up short.
void HoldStandardOutput() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD none = 0;
  if (out != nullptr && out != INVALID_HANDLE_VALUE && WriteFile(out, "", 0, &none, nullptr)) return;
  DWORD error = out == nullptr || out == INVALID_HANDLE_VALUE ? ERROR_INVALID_HANDLE : GetLastError();
  if (error != ERROR_INVALID_HANDLE && error != ERROR_ACCESS_DENIED) return;
  HANDLE held =
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (held != INVALID_HANDLE_VALUE) SetStdHandle(STD_OUTPUT_HANDLE, held);
}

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

void DosCommandTail(Text& tail) { tail = commandTail; }

void BackendStartup() {
  // A missing disk or a damaged file is an error number, never a dialog box:
  // no Abort, Retry or Fail question is ever shown.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
  HoldStandardOutput();
}

// Region locks work here, so multinode installations run.
void DosVersion(uint8_t& major, uint8_t& minor) {
  major = 5;
  minor = 0;
}

// Windows compares the names of its variables without case, as DOS's SET,
// which stores them in capitals, makes them all but so.
bool DosEnvironment(const char* name, Text& value) {
  wchar_t wideName[256];
  if (MultiByteToWideChar(CP_OEMCP, 0, name, -1, wideName, 256) == 0) return false;
  // As long as a Windows variable can be; the text keeps its first 255 bytes.
  static wchar_t found[32768];
  SetLastError(0);
  DWORD length = GetEnvironmentVariableW(wideName, found, 32768);
  if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
  if (length >= 32768) length = 0;
  AsOemText(found, int(length < 255 ? length : 255), value);
  return true;
}

void DosWriteStandardOutput(const uint8_t* bytes, uint16_t count) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  while (count > 0 && WriteFile(out, bytes, count, &written, nullptr) && written > 0) {
    bytes += written;
    count = uint16_t(count - written);
  }
}

void DosExit(uint8_t code) { ExitProcess(code); }
