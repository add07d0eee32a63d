// The system's local time, which the shared clocks (clocks.cpp) turn into
// DOS's date and time and the BIOS tick count. Each backend reads it from
// its own system.
#pragma once

#include <cstdint>

struct LocalTime {
  uint16_t year;         // four digits
  uint8_t month;         // 1-12
  uint8_t day;           // 1-31
  uint8_t hour;          // 0-23
  uint8_t minute;        // 0-59
  uint8_t second;        // 0-60: a leap second is 60
  uint32_t nanoseconds;  // 0-999,999,999, as finely as the system tells
};

LocalTime ReadLocalTime();
