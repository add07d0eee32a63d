// DOS date and time and the BIOS tick count, all from the host's real-time clock.
#include <time.h>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/host/sleep.h"

namespace {

constexpr uint64_t kPitHertz = 1193180;
constexpr uint64_t kPitDivisor = 65536;
constexpr uint32_t kLastTickOfDay = 0x1800AF;

struct Now {
  struct tm local;
  long nanoseconds;
};

Now ReadClock() {
  struct timespec real;
  clock_gettime(CLOCK_REALTIME, &real);
  Now now;
  localtime_r(&real.tv_sec, &now.local);
  now.nanoseconds = real.tv_nsec;
  return now;
}

// Ticks since local midnight at the PC timer's 1193180/65536 per second, and
// the nanoseconds until the next one.
uint32_t TicksSinceMidnight(uint64_t& untilNext) {
  Now now = ReadClock();
  uint64_t seconds = uint64_t(now.local.tm_hour) * 3600 + uint64_t(now.local.tm_min) * 60 + uint64_t(now.local.tm_sec);
  uint64_t timerCycles = seconds * kPitHertz + uint64_t(now.nanoseconds) * kPitHertz / 1000000000;
  uint64_t ticks = timerCycles / kPitDivisor;
  untilNext = ((ticks + 1) * kPitDivisor - timerCycles) * 1000000000 / kPitHertz + 1;
  // A leap second must not run the count past the day's last tick.
  return ticks > kLastTickOfDay ? kLastTickOfDay : uint32_t(ticks);
}

// The waits spin on a clock until it changes, which on DOS costs up to a tick
// of processor time per wait. Here a reading equal to the caller's last one
// sleeps until the clock has moved, so waiting beside live nodes costs almost
// nothing; the readings are the same a spinning caller would have seen.
uint32_t PolledTicks(uint32_t& last) {
  uint64_t untilNext = 0;
  uint32_t ticks = TicksSinceMidnight(untilNext);
  if (ticks == last) {
    SleepNanoseconds(untilNext);
    ticks = TicksSinceMidnight(untilNext);
  }
  last = ticks;
  return ticks;
}

bool IsLeapYear(uint16_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

}  // namespace

void DosGetDate(uint16_t& year, uint8_t& month, uint8_t& day) {
  Now now = ReadClock();
  year = uint16_t(now.local.tm_year + 1900);
  month = uint8_t(now.local.tm_mon + 1);
  day = uint8_t(now.local.tm_mday);
}

// Checks the date as DOS does but never sets the host's clock: the host keeps
// its own date, and it moves on at midnight by itself.
uint8_t DosSetDate(uint16_t year, uint8_t month, uint8_t day) {
  static const uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return 0xFF;
  uint8_t last = uint8_t(kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0));
  return day > last ? 0xFF : 0x00;
}

uint8_t DosTimeHundredths() {
  constexpr long kHundredth = 10000000;
  static long last = -1;
  long nanoseconds = ReadClock().nanoseconds;
  if (nanoseconds / kHundredth == last) {
    SleepNanoseconds(uint64_t(kHundredth - nanoseconds % kHundredth));
    nanoseconds = ReadClock().nanoseconds;
  }
  long hundredths = nanoseconds / kHundredth;
  last = hundredths;
  return uint8_t(hundredths);
}

// The host's date moves on by itself, so no midnight is ever reported.
uint8_t BiosTimeOfDay(uint32_t& ticks) {
  static uint32_t last = ~0u;
  ticks = PolledTicks(last);
  return 0;
}

uint32_t BiosTickCounter() {
  static uint32_t last = ~0u;
  return PolledTicks(last);
}
