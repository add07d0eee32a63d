// DOS date and time and the BIOS tick count, all from Windows's local time.
#include "platform/services/clocks.h"

#include <windows.h>

#include "platform/win/sleep.h"

namespace {

constexpr uint64_t kPitHertz = 1193180;
constexpr uint64_t kPitDivisor = 65536;
constexpr uint32_t kLastTickOfDay = kTicksPerDay - 1;

// Ticks since local midnight at the PC timer's 1193180/65536 per second.
uint32_t TicksSinceMidnight() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  uint64_t milliseconds =
      ((uint64_t(now.wHour) * 60 + now.wMinute) * 60 + now.wSecond) * 1000 + uint64_t(now.wMilliseconds);
  uint64_t ticks = milliseconds * kPitHertz / 1000 / kPitDivisor;
  return ticks > kLastTickOfDay ? kLastTickOfDay : uint32_t(ticks);
}

uint8_t Hundredths() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return uint8_t(now.wMilliseconds / 10);
}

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

bool IsLeapYear(uint16_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

}  // namespace

void DosGetDate(uint16_t& year, uint8_t& month, uint8_t& day) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  year = now.wYear;
  month = uint8_t(now.wMonth);
  day = uint8_t(now.wDay);
}

// Checks the date as DOS does but never sets Windows's clock, which keeps
// its own date and moves it on at midnight by itself.
uint8_t DosSetDate(uint16_t year, uint8_t month, uint8_t day) {
  static const uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return 0xFF;
  uint8_t last = uint8_t(kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0));
  return day > last ? 0xFF : 0x00;
}

uint8_t DosTimeHundredths() {
  static uint8_t last = 0xFF;
  return Polled(Hundredths, last);
}

// Windows's date moves on by itself, so no midnight is ever reported.
uint8_t BiosTimeOfDay(uint32_t& ticks) {
  static uint32_t last = ~0u;
  ticks = Polled(TicksSinceMidnight, last);
  return 0;
}

uint32_t BiosTickCounter() {
  static uint32_t last = ~0u;
  return Polled(TicksSinceMidnight, last);
}
