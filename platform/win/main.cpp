// The Windows program. As a command it answers --help and --version, each
// given alone, before it opens any file; every other command line is the
// DOS program's, whose first argument names the bulletin.
#include <windows.h>

#include <cstring>

#include "platform/services/errors.h"
#include "platform/win/command_line.h"
#include "report/driver.h"

namespace {

constexpr char kUsage[] =
    "usage: quorvex REPORTFILE\r\n"
    "Counts the callers of a BBS by US state, Canadian province and Mexico and\r\n"
    "writes the bulletin REPORTFILE. Run it in the BBS directory that holds\r\n"
    "CONFIG.SL2, or set RARAR to that directory. See README-Windows.txt.\r\n"
    "  --help     this text\r\n"
    "  --version  the version\r\n";
constexpr char kVersion[] = "quorvex (QUORVEX) " QUORVEX_VERSION "\r\n";

// Writes text to standard output and ends: 0 once all of it is written.
// Where standard output cannot take it, one line on standard error says so,
// and the exit code is the run-time error's for the same failure, as on
// Linux: 101 when the disk is full, else 162.
[[noreturn]] void Answer(const char* text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD left = DWORD(strlen(text));
  while (left > 0) {
    DWORD put = 0;
    if (!WriteFile(out, text, left, &put, nullptr) || put == 0) break;
    text += put;
    left -= put;
  }
  if (left == 0) ExitProcess(0);
  DWORD error = GetLastError();
  bool full = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
  static constexpr char kFailed[] = "quorvex: cannot write to standard output\r\n";
  DWORD put = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), kFailed, DWORD(sizeof kFailed - 1), &put, nullptr);
  ExitProcess(full ? UINT(ErrShortWrite) : UINT(DosGeneralFailure));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--help") == 0) Answer(kUsage);
  if (argc == 2 && strcmp(argv[1], "--version") == 0) Answer(kVersion);
  SetCommandLine(GetCommandLineW());
  ProgramMain();
}
