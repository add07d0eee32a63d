// The process as DOS sees it: start-up, version, command tail, environment,
// standard output, exit.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "platform/services/errors.h"
#include "platform/services/process.h"

#include "platform/host/command_tail.h"
#include "platform/host/uninterrupted.h"
#include "platform/host/write_all.h"

namespace {

// Whether fd is closed, or is standard output or error and cannot be
// written (a read-only file, a directory): a line written there would fail.
bool Unusable(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return errno == EBADF;
  return fd != STDIN_FILENO && ((flags & O_PATH) != 0 || (flags & O_ACCMODE) == O_RDONLY);
}

// A standard descriptor the process started without (a cron job or a service
// wrapper closes them) would go to the first file opened, and console lines or
// the run-time error line would be written into CONFIG.SL2 or NODES.SL2. Each
// is held open on /dev/null, or on an anonymous file where there is none, so
// the run goes on as with a descriptor that takes everything; so is a
// standard output or error that takes nothing.
bool HoldStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (!Unusable(fd)) continue;
    int held = Uninterrupted([] { return open("/dev/null", O_RDWR | O_NOCTTY); });
    if (held < 0) held = memfd_create("quorvex-closed-descriptor", 0);
    if (held < 0) return false;
    // A closed fd is the lowest free number, so the new descriptor is fd itself.
    if (held != fd) {
      if (Uninterrupted([&] { return dup2(held, fd); }) < 0) return false;
      close(held);
    }
  }
  return true;
}

}  // namespace

void DosCommandTail(Text& tail) { tail = CommandTail(); }

void BackendStartup() {
  // Nothing can be shown yet, and no file may be opened before they are held.
  if (!HoldStandardDescriptors()) _exit(DosGeneralFailure);
  // A console or standard output that has gone away is a failed write, not a killing signal.
  signal(SIGPIPE, SIG_IGN);
}

// DOS 5.00, which has region locks, so that multinode BBSes run here too.
void DosVersion(uint8_t& major, uint8_t& minor) {
  major = 5;
  minor = 0;
}

bool DosEnvironment(const char* name, Text& value) {
  const char* found = getenv(name);
  if (found == nullptr) return false;
  TextClear(value);
  TextAppend(value, found);
  return true;
}

void DosWriteStandardOutput(const uint8_t* bytes, uint16_t count) {
  size_t done = 0;
  WriteAll(STDOUT_FILENO, bytes, count, done);
}

void DosExit(uint8_t code) { exit(code); }
