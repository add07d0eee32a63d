// The clocks the waits read: DOS's date and time and the BIOS tick count.
// None of these can fail. Every clock moves forward only, except that the
// tick counts restart at 0 at midnight (the BIOS count of DOSBox runs past
// one day without restarting).
#pragma once

#include <cstdint>

// The BIOS count restarts at 0 after this many ticks, at midnight.
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

// 2Ah: year 1980-2099, month 1-12, day 1-31.
void DosGetDate(uint16_t& year, uint8_t& month, uint8_t& day);
// 2Bh: 00h when the date is valid and taken, FFh for an invalid date (which
// leaves the date as it was): a year outside 1980-2099, a month outside
// 1-12, a day the month does not have. The Linux and Windows builds check the
// date and leave the system's clock alone; DOSBox 0.74 takes days such as
// 31 April.
uint8_t DosSetDate(uint16_t year, uint8_t month, uint8_t day);
// 2Ch: the hundredths of the current second, 0-99.
uint8_t DosTimeHundredths();

// Interrupt 1Ah function 00h: ticks since midnight (0 to 1800AFh, 18.2 a
// second) and the midnight flag (AL), which the call consumes. The Linux
// and Windows builds never report a midnight: the system's date moves on by
// itself.
uint8_t BiosTimeOfDay(uint32_t& ticks);
// The 32-bit tick count at 0040h:006Ch, low word read first: the same count
// as BiosTimeOfDay's.
uint32_t BiosTickCounter();
