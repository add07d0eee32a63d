// The Linux program. As a Linux command it answers --help and --version,
// each given alone, before it opens any file; every other command line is
// the DOS program's, whose first argument names the bulletin.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "platform/services/errors.h"
#include "platform/host/command_tail.h"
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
// Where standard output cannot take it (a full disk, a closed descriptor, a
// pipe without a reader), one line on standard error says why, and the exit
// code is the run-time error's for the same failure: 101 when the disk or
// the quota is full, else 162.
[[noreturn]] void Answer(const char* text) {
  // A reader gone away is a failed write, as for every other output of the program.
  signal(SIGPIPE, SIG_IGN);
  size_t count = strlen(text);
  size_t done = 0;
  errno = 0;
  uint16_t code = WriteAll(STDOUT_FILENO, text, count, done);
  if (code == 0 && done == count) _exit(0);
  bool full = code == 0 && (errno == ENOSPC || errno == EDQUOT);
  dprintf(STDERR_FILENO, "quorvex: cannot write to standard output: %s\n", strerror(errno != 0 ? errno : EIO));
  _exit(full ? int(ErrShortWrite) : int(DosGeneralFailure));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--help") == 0) Answer(kUsage);
  if (argc == 2 && strcmp(argv[1], "--version") == 0) Answer(kVersion);
  SetCommandTail(argc, argv);
  ProgramMain();
}
