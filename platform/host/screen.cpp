// The screen kit on Linux: the controlling terminal when there is one, else
// standard error; never standard output. Ctrl-Break is SIGINT.
#include "platform/services/screen.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/services/errors.h"
#include "platform/hosted/sleep.h"
#include "platform/host/write_all.h"
#include "platform/host/terminal_modes.h"
#include "platform/host/uninterrupted.h"

namespace {

int consoleFd = STDERR_FILENO;
bool onTerminal = false;
struct sigaction previousInterrupt;

static_assert(std::atomic<bool>::is_always_lock_free, "the break flag is set in a signal handler");
std::atomic<bool> breakPressed{false};

void OnInterrupt(int) { breakPressed.store(true); }

uint16_t WriteToTerminal(const char* sequence) {
  if (!onTerminal) return 0;
  size_t count = strlen(sequence);
  size_t done = 0;
  uint16_t code = WriteAll(consoleFd, sequence, count, done);
  return code != 0 || done == count ? code : uint16_t(DosGeneralFailure);
}

}  // namespace

void ScreenStartup() {
  RestoreTerminal();
  if (onTerminal) close(consoleFd);
  int terminal = Uninterrupted([] { return open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC); });
  onTerminal = terminal >= 0;
  consoleFd = onTerminal ? terminal : STDERR_FILENO;
  // The program's lines are all the screen shows, as on DOS.
  if (onTerminal) QuietTerminal(consoleFd);

  breakPressed.store(false);
  struct sigaction handler = {};
  handler.sa_handler = OnInterrupt;
  sigemptyset(&handler.sa_mask);
  handler.sa_flags = SA_RESTART;
  sigaction(SIGINT, nullptr, &previousInterrupt);
  // A program started with Ctrl-C ignored (in the background) keeps ignoring it.
  if (previousInterrupt.sa_handler != SIG_IGN) sigaction(SIGINT, &handler, nullptr);
}

void ScreenRestore() {
  RestoreTerminal();
  sigaction(SIGINT, &previousInterrupt, nullptr);
}

// Raw bytes as DOS would draw them: CR LF on a terminal, LF in a log. The
// line and its end go in one write, out of a buffer with room for the
// longest line the call takes; its pages past a line's end are never touched.
uint16_t ScreenWriteLine(const uint8_t* bytes, uint16_t count, bool& whole) {
  static uint8_t line[UINT16_MAX + 2];
  memcpy(line, bytes, count);
  size_t length = count;
  if (onTerminal) line[length++] = '\r';
  line[length++] = '\n';
  size_t written = 0;
  uint16_t code = WriteAll(consoleFd, line, length, written);
  whole = written == length;
  return code;
}

uint16_t ScreenClear() { return WriteToTerminal("\x1b[H\x1b[2J"); }

void ScreenDelay(uint16_t milliseconds) { SleepMilliseconds(milliseconds); }

void ScreenNormalCursor() { WriteToTerminal("\x1b[?25h"); }

bool ScreenTakeBreak() { return breakPressed.exchange(false); }
