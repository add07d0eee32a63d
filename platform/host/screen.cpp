// The screen kit on Linux: the controlling terminal when there is one, else
// standard error; never standard output. Ctrl-Break is SIGINT.
#include "platform/screen.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/binary_file.h"
#include "platform/host/errno_map.h"
#include "platform/host/sleep.h"
#include "platform/process.h"

namespace {

int consoleFd = STDERR_FILENO;
bool onTerminal = false;
struct sigaction previousInterrupt;

static_assert(std::atomic<bool>::is_always_lock_free, "the break flag is set in a signal handler");
std::atomic<bool> breakPressed{false};

void OnInterrupt(int) { breakPressed.store(true); }

void RestoreInterrupt() { sigaction(SIGINT, &previousInterrupt, nullptr); }

uint16_t WriteAll(const void* data, size_t count) {
  auto* bytes = static_cast<const uint8_t*>(data);
  while (count != 0) {
    ssize_t put = write(consoleFd, bytes, count);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == ENOSPC || errno == EDQUOT)) return ErrShortWrite;
    if (put < 0) return DosErrorFromErrno(errno);
    if (put == 0) return ErrShortWrite;
    bytes += put;
    count -= size_t(put);
  }
  return 0;
}

uint16_t WriteToTerminal(const char* sequence) {
  return onTerminal ? WriteAll(sequence, strlen(sequence)) : 0;
}

}  // namespace

void ScreenStartup() {
  if (onTerminal) close(consoleFd);
  int terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  onTerminal = terminal >= 0;
  consoleFd = onTerminal ? terminal : STDERR_FILENO;

  breakPressed.store(false);
  struct sigaction handler = {};
  handler.sa_handler = OnInterrupt;
  sigemptyset(&handler.sa_mask);
  handler.sa_flags = SA_RESTART;
  sigaction(SIGINT, nullptr, &previousInterrupt);
  // A program started with Ctrl-C ignored (in the background) keeps ignoring it.
  if (previousInterrupt.sa_handler != SIG_IGN) sigaction(SIGINT, &handler, nullptr);
  AddExitHook(RestoreInterrupt);
}

// Raw bytes as DOS would draw them: CR LF on a terminal, LF in a log.
uint16_t ScreenWriteLine(const uint8_t* bytes, uint16_t count) {
  std::string line(reinterpret_cast<const char*>(bytes), count);
  line += onTerminal ? "\r\n" : "\n";
  return WriteAll(line.data(), line.size());
}

uint16_t ScreenClear() { return WriteToTerminal("\x1b[H\x1b[2J"); }

void ScreenDelay(uint16_t milliseconds) { SleepMilliseconds(milliseconds); }

void ScreenNormalCursor() { WriteToTerminal("\x1b[?25h"); }

bool ScreenTakeBreak() { return breakPressed.exchange(false); }
