// The screen kit on the simulated machine: what it draws goes into the
// transcript; delays are recorded, not waited.
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/sim/state.h"

using namespace sim;

namespace {

void Record(const char* call, int64_t count = 0) {
  Event event{.call = call};
  event.count = count;
  Begin(event, false);
  End(event);
}

void RestoreBreakChecking() { Record("screen-restore"); }

// A failable console operation; it draws only when it succeeds.
uint16_t Draw(Event& event, const std::string& shown, bool isLine) {
  State& state = CurrentState();
  Injected injected = Begin(event, true);
  event.result = injected.code;
  if (injected.code == 0) {
    state.console.push_back(shown);
    if (isLine) state.consoleLines.push_back(shown);
  }
  End(event);
  return injected.code;
}

}  // namespace

void ScreenStartup() {
  Record("screen-start");
  AddExitHook(RestoreBreakChecking);
}

uint16_t ScreenWriteLine(const uint8_t* bytes, uint16_t count) {
  Event event{.call = "screen-line"};
  event.text.assign(reinterpret_cast<const char*>(bytes), count);
  return Draw(event, event.text, true);
}

uint16_t ScreenClear() {
  Event event{.call = "screen-clear"};
  return Draw(event, "CLEAR", false);
}

void ScreenDelay(uint16_t milliseconds) {
  Record("delay", milliseconds);
  CurrentState().console.push_back("DELAY " + std::to_string(milliseconds));
}

void ScreenNormalCursor() {
  Record("cursor");
  CurrentState().console.push_back("CURSOR");
}

bool ScreenTakeBreak() {
  State& state = CurrentState();
  if (!state.breakPressed) return false;
  state.breakPressed = false;
  Record("break");
  return true;
}
