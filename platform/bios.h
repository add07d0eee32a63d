// The PC BIOS clock as the waits read it.
#pragma once

#include <cstdint>

// Interrupt 1Ah function 00h: ticks since midnight; returns the midnight flag (AL),
// which the call consumes.
uint8_t BiosTimeOfDay(uint32_t& ticks);
// The 32-bit tick count at 0040h:006Ch, low word read first.
uint32_t BiosTickCounter();
