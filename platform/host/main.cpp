// The Linux program. As a Linux command it answers --help and --version,
// each given alone, before it opens any file; every other command line is
// the DOS program's, whose first argument names the bulletin.
#include <string.h>
#include <unistd.h>

#include "platform/host/command_tail.h"
#include "platform/host/fresh_answers.h"
#include "platform/host/write_all.h"
#include "report/driver.h"

namespace {

constexpr char kUsage[] =
    "usage: quorvex REPORTFILE\n"
    "Counts the callers of a BBS by US state, Canadian province and Mexico and\n"
    "writes the bulletin REPORTFILE. Run it in the BBS directory that holds\n"
    "CONFIG.SL2, or set RARAR to that directory; QUORVEX_DRIVE_X is the host\n"
    "directory of DOS drive X:. See quorvex(1).\n"
    "  --help     this text\n"
    "  --version  the version\n";
constexpr char kVersion[] = "quorvex (QUORVEX) " QUORVEX_VERSION "\n";

// Writes text to standard output and ends: 0 once all of it is written.
[[noreturn]] void Answer(const char* text) {
  size_t count = strlen(text);
  size_t done = 0;
  _exit(WriteAll(STDOUT_FILENO, text, count, done) == 0 && done == count ? 0 : 1);
}

// Before main's first instruction: see HandleTimerSignal.
[[gnu::constructor]] void HandleSignalsFromTheStart() { HandleTimerSignal(); }
}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--help") == 0) Answer(kUsage);
  if (argc == 2 && strcmp(argv[1], "--version") == 0) Answer(kVersion);
  SetCommandTail(argc, argv);
  ProgramMain();
}
