// The calendar of the dates DOS holds, 1980 to 2099: the waits move the date
// on by it at midnight, and the backends that keep no DOS date check a date
// against it.
#pragma once

#include <cstdint>

// The days in month 1-12 of year; 0 for a month that does not exist. Every
// year that four divides is a leap year from 1980 to 2099 (2000 is one).
constexpr uint8_t DaysInMonth(uint16_t year, uint8_t month) {
  constexpr uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
}
