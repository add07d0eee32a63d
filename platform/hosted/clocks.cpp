// DOS date and time and the BIOS tick count, all from the system's local
// time. The system keeps its own date and moves it on at midnight by itself.
#include "platform/services/clocks.h"

#include "platform/calendar.h"
#include "platform/hosted/local_time.h"
#include "platform/hosted/sleep.h"

namespace {

constexpr uint64_t kPitHertz = 1193180;
constexpr uint64_t kPitDivisor = 65536;
constexpr uint32_t kLastTickOfDay = kTicksPerDay - 1;

// Ticks since local midnight at the PC timer's 1193180/65536 per second.
uint32_t TicksSinceMidnight() {
  LocalTime now = ReadLocalTime();
  uint64_t seconds = (uint64_t(now.hour) * 60 + now.minute) * 60 + now.second;
  uint64_t timerCycles = seconds * kPitHertz + uint64_t(now.nanoseconds) * kPitHertz / 1000000000;
  uint64_t ticks = timerCycles / kPitDivisor;
  // A leap second must not run the count past the day's last tick.
  return ticks > kLastTickOfDay ? kLastTickOfDay : uint32_t(ticks);
}

uint8_t Hundredths() { return uint8_t(ReadLocalTime().nanoseconds / 10000000); }

// The waits spin on a clock until it changes, which on DOS costs up to a tick
// of processor time per wait. Here a reading equal to the caller's last one
// is taken after a millisecond's sleep, so waiting beside live nodes costs
// almost nothing and the readings are still those a spinning caller sees.
template <typename Reading>
Reading Polled(Reading (*read)(), Reading& last) {
  Reading value = read();
  if (value == last) {
    SleepMilliseconds(1);
    value = read();
  }
  last = value;
  return value;
}

}  // namespace

void DosGetDate(uint16_t& year, uint8_t& month, uint8_t& day) {
  LocalTime now = ReadLocalTime();
  year = now.year;
  month = now.month;
  day = now.day;
}

// Checks the date as DOS does but never sets the system's clock.
uint8_t DosSetDate(uint16_t year, uint8_t month, uint8_t day) {
  bool valid = year >= 1980 && year <= 2099 && day >= 1 && day <= DaysInMonth(year, month);
  return valid ? 0x00 : 0xFF;
}

uint8_t DosTimeHundredths() {
  static uint8_t last = 0xFF;
  return Polled(Hundredths, last);
}

// No midnight is ever reported: the system's date has moved on by itself.
uint8_t BiosTimeOfDay(uint32_t& ticks) {
  static uint32_t last = ~0u;
  ticks = Polled(TicksSinceMidnight, last);
  return 0;
}

uint32_t BiosTickCounter() {
  static uint32_t last = ~0u;
  return Polled(TicksSinceMidnight, last);
}
