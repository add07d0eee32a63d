// The Windows program. As a command it answers --help and --version, each
// given alone, before it opens any file; every other command line is the
// DOS program's, whose first argument names the bulletin.
#include <windows.h>

#include <cstring>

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
[[noreturn]] void Answer(const char* text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD left = DWORD(strlen(text));
  while (left > 0) {
    DWORD put = 0;
    if (!WriteFile(out, text, left, &put, nullptr) || put == 0) ExitProcess(1);
    text += put;
    left -= put;
  }
  ExitProcess(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--help") == 0) Answer(kUsage);
  if (argc == 2 && strcmp(argv[1], "--version") == 0) Answer(kVersion);
  SetCommandLine(GetCommandLineW());
  ProgramMain();
}
