// The screen kit on the simulated machine: what it draws goes into the
// transcript; delays are recorded, not waited.
#include "platform/services/screen.h"
#include "platform/sim/state.h"

#include <algorithm>

using namespace sim;

namespace {

void Record(const Event& event) {
  Begin(event);
  End(event);
}

// A failable console operation; it draws only when it succeeds, and only the
// part a short transfer lets through.
uint16_t Draw(Event& event, std::string shown, bool isLine, bool& whole) {
  State& state = CurrentState();
  Injected injected = Begin(event);
  event.result = injected.code;
  whole = injected.shortBy == 0;
  if (injected.code == 0) {
    if (!whole) shown.resize(shown.size() - std::min<size_t>(shown.size(), injected.shortBy));
    state.console.push_back(shown);
    if (isLine) state.consoleLines.push_back(shown);
  }
  End(event);
  return injected.code;
}

}  // namespace

void ScreenStartup() { Record({.call = Call::ScreenStart}); }

void ScreenRestore() { Record({.call = Call::ScreenRestore}); }

uint16_t ScreenWriteLine(const uint8_t* bytes, uint16_t count, bool& whole) {
  Event event{.call = Call::ScreenLine};
  event.text.assign(reinterpret_cast<const char*>(bytes), count);
  return Draw(event, event.text, true, whole);
}

uint16_t ScreenClear() {
  Event event{.call = Call::ScreenClear};
  bool whole = true;
  return Draw(event, "CLEAR", false, whole);
}

void ScreenDelay(uint16_t milliseconds) {
  Record({.call = Call::Delay, .milliseconds = milliseconds});
  CurrentState().console.push_back("DELAY " + std::to_string(milliseconds));
}

void ScreenNormalCursor() {
  Record({.call = Call::Cursor});
  CurrentState().console.push_back("CURSOR");
}

bool ScreenTakeBreak() {
  State& state = CurrentState();
  if (!state.breakPressed) return false;
  state.breakPressed = false;
  Record({.call = Call::Break});
  return true;
}
