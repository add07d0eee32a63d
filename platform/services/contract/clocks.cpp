// The contract of services/clocks.h: clocks that stay in range, move on and
// never run backwards, and a set-date call that checks the date.
#include "platform/services/clocks.h"
#include "platform/services/contract/cases.h"

namespace contract {

namespace {

constexpr uint32_t kMidnightSlack = 1000;
constexpr uint16_t kReadings = 100;
// Enough readings to span several ticks on the fastest machine that spins.
constexpr uint32_t kPatience = uint32_t(1) << 24;

// Whether later can follow earlier as a reading of a tick count: it is on or
// after earlier, or the count has restarted at midnight.
bool NotBefore(uint32_t later, uint32_t earlier) {
  return later >= earlier || (earlier >= kTicksPerDay - kMidnightSlack && later < kMidnightSlack);
}

uint32_t TimeOfDay() {
  uint32_t ticks = 0;
  BiosTimeOfDay(ticks);
  return ticks;
}

struct Date {
  uint16_t year;
  uint8_t month;
  uint8_t day;
};

Date Today() {
  Date date{};
  DosGetDate(date.year, date.month, date.day);
  return date;
}

bool Same(const Date& a, const Date& b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

uint8_t SetDate(const Date& date) { return DosSetDate(date.year, date.month, date.day); }

template <typename Reading>
bool Changes(Reading (*read)()) {
  Reading first = read();
  for (uint32_t i = 0; i < kPatience; ++i) {
    if (read() != first) return true;
  }
  return false;
}

}  // namespace

void ClocksNeverRunBackwards(const Environment&, Findings& found) {
  uint32_t last = TimeOfDay();
  bool forward = true;
  bool inDay = last < kTicksPerDay;
  for (uint16_t i = 0; i < kReadings; ++i) {
    uint32_t counter = BiosTickCounter();
    forward = forward && NotBefore(counter, last);
    uint32_t ticks = TimeOfDay();
    inDay = inDay && ticks < kTicksPerDay;
    forward = forward && NotBefore(ticks, counter);
    last = ticks;
  }
  found.True("each reading on or after the one before", forward);
  found.True("time of day below 1800B0h", inDay);
}

void ClocksMove(const Environment&, Findings& found) {
  found.True("the tick counter moves", Changes(BiosTickCounter));
  found.True("the BIOS time of day moves", Changes(TimeOfDay));
  found.True("the hundredths move", Changes(DosTimeHundredths));
}

void DateAndTimeInRange(const Environment&, Findings& found) {
  bool inRange = true;
  for (uint16_t i = 0; i < kReadings; ++i) inRange = inRange && DosTimeHundredths() < 100;
  found.True("hundredths 0-99", inRange);
  Date today = Today();
  found.True("year 1980-2099", today.year >= 1980 && today.year <= 2099);
  found.True("month 1-12", today.month >= 1 && today.month <= 12);
  found.True("day 1-31", today.day >= 1 && today.day <= 31);
}

void SetDateChecksTheDate(const Environment&, Findings& found) {
  Date today = Today();
  found.Equal("today", SetDate(today), 0x00);
  found.Equal("1 January 1980", DosSetDate(1980, 1, 1), 0x00);
  found.Equal("31 December 2099", DosSetDate(2099, 12, 31), 0x00);
  found.Equal("29 February 1996", DosSetDate(1996, 2, 29), 0x00);
  found.Equal("29 February 2000", DosSetDate(2000, 2, 29), 0x00);
  found.Equal("today again", SetDate(today), 0x00);
  found.Equal("1979", DosSetDate(1979, 12, 31), 0xFF);
  found.Equal("month 0", DosSetDate(2000, 0, 1), 0xFF);
  found.Equal("month 13", DosSetDate(2000, 13, 1), 0xFF);
  found.Equal("day 0", DosSetDate(2000, 1, 0), 0xFF);
  // The DESQview probe is a set-date call that DOS must refuse.
  found.Equal("DESQview's probe", DosSetDate(0x4445, 0x53, 0x51), 0xFF);
  found.True("the date kept", Same(Today(), today));
}

void SetDateRefusesImpossibleDays(const Environment&, Findings& found) {
  Date today = Today();
  found.Equal("29 February 1997", DosSetDate(1997, 2, 29), 0xFF);
  found.Equal("31 April", DosSetDate(1999, 4, 31), 0xFF);
  found.Equal("2100", DosSetDate(2100, 1, 1), 0xFF);
  found.True("the date kept", Same(Today(), today));
}

}  // namespace contract
