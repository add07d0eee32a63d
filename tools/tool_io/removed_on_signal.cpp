#include "tools/tool_io/removed_on_signal.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace tool_io {

namespace {

// makebbs's three files and the directories of a deep DIR; a path past the
// last slot is not removed, as none was before there was a list.
constexpr int kSlots = 32;

// The handler reads the list while the tool may be changing it: a path is
// whole before its slot is marked used, and unmarked before it changes.
struct Slot {
  char path[PATH_MAX];
  volatile sig_atomic_t used;
};
Slot slots[kSlots];

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM};

void RemoveAndEnd(int signal) {
  for (int i = kSlots - 1; i >= 0; --i) {
    if (slots[i].used && unlink(slots[i].path) != 0) rmdir(slots[i].path);
  }
  // SA_RESETHAND has put the default action back, and the signal, held while
  // this runs, ends the tool as soon as it returns.
  raise(signal);
}

}  // namespace

void RemoveOnEndingSignals() {
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction action = {};
  action.sa_handler = RemoveAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int ending : kEndingSignals) sigaddset(&action.sa_mask, ending);
  for (int ending : kEndingSignals) {
    struct sigaction before = {};
    if (sigaction(ending, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) sigaction(ending, &action, nullptr);
  }
}

void RemoveOnSignal(const std::string& path) {
  int next = 0;
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].used) next = i + 1;
  }
  if (next == kSlots || path.size() >= sizeof slots[next].path) return;
  std::memcpy(slots[next].path, path.c_str(), path.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slots[next].used = 1;
}

void KeepOnSignal(const std::string& path) {
  for (Slot& slot : slots) {
    if (slot.used && path == slot.path) slot.used = 0;
  }
}

}  // namespace tool_io
