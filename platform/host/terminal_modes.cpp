#include "platform/host/terminal_modes.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "platform/host/uninterrupted.h"

namespace {

int terminalFd = -1;  // -1 while the settings are the terminal's own
struct termios found;
struct termios quiet;

constexpr int kSignals[] = {SIGHUP, SIGTERM, SIGQUIT, SIGCONT};
struct sigaction previous[std::size(kSignals)];

// Only the foreground job may set the terminal; a background one would be
// stopped for trying, and must leave the settings to whoever has it now.
void SetIfForeground(const struct termios& settings) {
  if (terminalFd >= 0 && tcgetpgrp(terminalFd) == getpgrp()) {
    Uninterrupted([&] { return tcsetattr(terminalFd, TCSANOW, &settings); });
  }
}

// Async-signal-safe. An ending signal's handler is reset as it is entered,
// and the signal raised again, blocked until the handler returns, then ends
// the process as it would have.
void OnSignal(int signal) {
  int error = errno;
  if (signal == SIGCONT) {
    SetIfForeground(quiet);
  } else {
    SetIfForeground(found);
    raise(signal);
  }
  errno = error;
}

}  // namespace

void QuietTerminal(int fd) {
  if (tcgetpgrp(fd) != getpgrp() || Uninterrupted([&] { return tcgetattr(fd, &found); }) != 0) return;
  quiet = found;
  quiet.c_lflag &= tcflag_t(~(ECHO | ECHONL));
  quiet.c_lflag |= NOFLSH;
  if (Uninterrupted([&] { return tcsetattr(fd, TCSANOW, &quiet); }) != 0) return;
  terminalFd = fd;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction handler = {};
    handler.sa_handler = OnSignal;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = kSignals[i] == SIGCONT ? SA_RESTART : SA_RESETHAND;
    sigaction(kSignals[i], nullptr, &previous[i]);
    // A signal ignored (as nohup leaves SIGHUP) or taken by another handler stays so.
    if (previous[i].sa_handler == SIG_DFL) sigaction(kSignals[i], &handler, nullptr);
  }
}

void RestoreTerminal() {
  if (terminalFd < 0) return;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (previous[i].sa_handler == SIG_DFL) sigaction(kSignals[i], &previous[i], nullptr);
  }
  SetIfForeground(found);
  terminalFd = -1;
}
