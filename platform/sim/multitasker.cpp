// The multitasking hosts' calls: scripted answers, plain DOS by default. Every
// release of the time slice moves the virtual clock on by one tick.
#include <algorithm>

#include "platform/services/multitasker.h"
#include "platform/sim/state.h"

using namespace sim;

namespace {

constexpr uint64_t kReleaseCost = 4;  // quarter ticks
constexpr uint8_t kReleaseNotSupported = 0x80;

uint32_t Answer(Call call, uint32_t answer) {
  Event event{.call = call};
  Begin(event);
  event.result = answer;
  End(event);
  return answer;
}

void Release(Call call, uint32_t answer = 0) {
  Event event{.call = call};
  Begin(event);
  AdvanceClock(CurrentState(), kReleaseCost);
  event.result = answer;
  End(event);
}

}  // namespace

uint8_t ProbeDesqview() { return uint8_t(Answer(Call::ProbeDesqview, CurrentState().desqviewAnswer)); }
uint8_t ProbeWindowsEnhanced() {
  return uint8_t(Answer(Call::ProbeWindowsEnhanced, CurrentState().windowsEnhancedAnswer));
}
uint16_t ProbeWindowsStandard() {
  return uint16_t(Answer(Call::ProbeWindowsStandard, CurrentState().windowsStandardAnswer));
}
uint8_t ProbeDoubleDos() { return uint8_t(Answer(Call::ProbeDoubleDos, CurrentState().doubleDosAnswer)); }
void DoubleDosInvisibleCall() { Answer(Call::DoubleDosInvisible, 0); }
void ReleaseDesqview() { Release(Call::ReleaseDesqview); }
void ReleaseDoubleDos() { Release(Call::ReleaseDoubleDos); }
void DosIdle() { Release(Call::Idle); }
void EnableInterrupts() { Answer(Call::Sti, 0); }

uint8_t ReleaseWindows() {
  State& state = CurrentState();
  const auto& answers = state.releaseAnswers;
  uint8_t answer = answers.empty() ? kReleaseNotSupported : answers[std::min(state.releaseCalls, answers.size() - 1)];
  ++state.releaseCalls;
  Release(Call::ReleaseWindows, answer);
  return answer;
}
