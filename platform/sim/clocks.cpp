// The virtual clock behind the BIOS time of day, the BIOS tick counter and
// DOS's date and time. It moves only when the program reads it (a quarter
// tick) or gives its time slice away (a tick), so waits cost no real time.
#include "platform/services/clocks.h"
#include "platform/sim/state.h"

using namespace sim;

namespace {

constexpr uint64_t kReadCost = 1;  // quarter ticks
constexpr uint8_t kInvalidDate = 0xFF;

uint32_t WholeTicks(const State& state) { return uint32_t(state.quarterTicks / 4); }

void SetClock(State& state, uint32_t ticks) { state.quarterTicks = uint64_t(ticks % kTicksPerDay) * 4; }

// DOS's clock driver reads the BIOS clock for every date or time request and
// moves its date on when it finds the midnight flag set.
void DosTakesMidnight(State& state) {
  if (!state.midnightFlag) return;
  state.midnightFlag = false;
  state.date = std::chrono::sys_days(state.date) + std::chrono::days(1);
}

template <typename T>
bool TakeScripted(std::vector<T>& script, T& value) {
  if (script.empty()) return false;
  value = script.front();
  script.erase(script.begin());
  return true;
}

int32_t DateNumber(const std::chrono::year_month_day& date) {
  return int(date.year()) * 10000 + int(unsigned(date.month())) * 100 + int(unsigned(date.day()));
}

}  // namespace

namespace sim {

void AdvanceClock(State& state, uint64_t quarterTicks) {
  state.quarterTicks += quarterTicks;
  while (state.quarterTicks >= uint64_t(kTicksPerDay) * 4) {
    state.quarterTicks -= uint64_t(kTicksPerDay) * 4;
    state.midnightFlag = true;  // set, not counted, as IBM BIOSes do
  }
}

}  // namespace sim

uint8_t BiosTimeOfDay(uint32_t& ticks) {
  State& state = CurrentState();
  Event event{.call = Call::BiosTime};
  Begin(event);
  std::pair<uint32_t, uint8_t> scripted;
  uint8_t flag = 0;
  if (TakeScripted(state.biosTimeScript, scripted)) {
    ticks = scripted.first;
    flag = scripted.second;
    SetClock(state, ticks);
  } else {
    ticks = WholeTicks(state);
    flag = state.midnightFlag;
    state.midnightFlag = false;
    AdvanceClock(state, kReadCost);
  }
  event.ticks = ticks;
  event.result = flag;
  End(event);
  return flag;
}

uint32_t BiosTickCounter() {
  State& state = CurrentState();
  Event event{.call = Call::Ticks};
  Begin(event);
  uint32_t count = 0;
  if (TakeScripted(state.tickCounterScript, count)) {
    SetClock(state, count);
  } else {
    count = WholeTicks(state);
    AdvanceClock(state, kReadCost);
  }
  event.result = count;
  End(event);
  return count;
}

uint8_t DosTimeHundredths() {
  State& state = CurrentState();
  Event event{.call = Call::Time};
  Begin(event);
  DosTakesMidnight(state);
  uint8_t hundredths = 0;
  if (!TakeScripted(state.hundredthsScript, hundredths)) {
    // DOS derives its time from whole ticks of 65536 / 1193180 seconds.
    hundredths = uint8_t(uint64_t(WholeTicks(state)) * 6553600 / 1193180 % 100);
    AdvanceClock(state, kReadCost);
  }
  event.result = hundredths;
  End(event);
  return hundredths;
}

void DosGetDate(uint16_t& year, uint8_t& month, uint8_t& day) {
  State& state = CurrentState();
  Event event{.call = Call::GetDate};
  Begin(event);
  DosTakesMidnight(state);
  year = uint16_t(int(state.date.year()));
  month = uint8_t(unsigned(state.date.month()));
  day = uint8_t(unsigned(state.date.day()));
  event.date = DateNumber(state.date);
  End(event);
}

// The date is checked with the C++ library's calendar, not platform/calendar.h:
// a deliberate second copy, so that the contract sets the simulated machine's
// reading of the calendar against the Linux and Windows backends'.
uint8_t DosSetDate(uint16_t year, uint8_t month, uint8_t day) {
  State& state = CurrentState();
  std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
  Event event{.call = Call::SetDate, .date = int32_t(year) * 10000 + month * 100 + day};
  Begin(event);
  bool valid = date.ok() && year >= 1980 && year <= 2099;
  if (valid) state.date = date;
  event.result = valid ? 0 : kInvalidDate;
  End(event);
  return uint8_t(event.result);
}
