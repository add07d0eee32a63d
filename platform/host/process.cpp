// The process as DOS sees it: start-up, version, command tail, environment,
// standard output, exit.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include "platform/services/process.h"

#include "platform/host/process.h"

namespace {
constexpr uint8_t kTailLimit = 126;
Text commandTail;
}  // namespace

void SetCommandTail(int argc, char** argv) {
  TextClear(commandTail);
  for (int i = 1; i < argc && commandTail.length < kTailLimit; ++i) {
    TextAppend(commandTail, " ");
    TextAppend(commandTail, argv[i]);
  }
  if (commandTail.length > kTailLimit) commandTail.length = kTailLimit;
}

void DosCommandTail(Text& tail) { tail = commandTail; }

void BackendStartup() {
  // A console or standard output that has gone away is a failed write, not a killing signal.
  signal(SIGPIPE, SIG_IGN);
}

// Region locks work here, so multinode installations run.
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
  while (count != 0) {
    ssize_t put = write(STDOUT_FILENO, bytes, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes += put;
    count = uint16_t(count - put);
  }
}

void DosExit(uint8_t code) { exit(code); }
