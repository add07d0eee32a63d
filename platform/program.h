// The run of the program: start-up, termination hooks and every way it ends.
#pragma once

#include <cstdint>

#include "platform/error_sites.h"
#include "platform/text.h"

// Every way the program ends but a run-time error, whose exit code is its
// error number (services/errors.h). The README's table of exit codes shows
// each one.
enum class ExitCode : uint8_t {
  Done = 0,               // the report written; also the usage lines and "Could not open CONFIG File"
  VersionMismatch = 1,    // CONFIG.SL2 is not of the version this program reads
  SharedFileFailure = 2,  // the shared-file layer gave up, or the user file is refused
  Break = 255,            // Ctrl-Break
};

using ExitHook = void (*)();

// The platform's own start-up, first of all start-up steps.
void PlatformStartup();
// Hooks run on every end, last registered first, each at most once; a hook
// registered again keeps its first place. The table holds eight. A ninth is
// run-time error 203 at the place ExitHooks, which shows at start-up, where
// every module registers its hook.
void AddExitHook(ExitHook hook);
[[noreturn]] void Halt(ExitCode code);
// Hooks run, then "Runtime error NNN at SSSS:OOOO." goes to standard output and
// the program ends with exit code NNN.
[[noreturn]] void RuntimeError(uint16_t code, ErrorSite site);
// That line, CR LF included. A constant expression, so that code which may
// not yet use the program's data (DOS's entry code) can have it ready-made.
struct RuntimeErrorLine {
  uint8_t bytes[33];
};
constexpr RuntimeErrorLine RuntimeErrorText(uint16_t code, ErrorSite site) {
  const char kLayout[] = "Runtime error NNN at SSSS:OOOO.\r\n";
  const char kDigits[] = "0123456789ABCDEF";
  RuntimeErrorLine line{};
  for (int i = 0; i < int(sizeof line.bytes); ++i) line.bytes[i] = uint8_t(kLayout[i]);
  for (int i = 0; i < 3; ++i, code /= 10) line.bytes[16 - i] = uint8_t(kDigits[code % 10]);
  for (int i = 0; i < 4; ++i) {
    line.bytes[24 - i] = uint8_t(kDigits[(site >> (16 + 4 * i)) & 0xF]);
    line.bytes[29 - i] = uint8_t(kDigits[(site >> (4 * i)) & 0xF]);
  }
  return line;
}
// A failed operation (code not 0) is fatal: the run-time error at site.
void FailOnError(uint16_t code, ErrorSite site);
// The first run of bytes above the space character in the command tail; empty
// when there is none.
void FirstArgument(Text& argument);
