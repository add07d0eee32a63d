// A real sleep, which gives the processor to the system. Each backend sleeps
// in its own system's way.
#pragma once

#include <cstdint>

// Returns no sooner than milliseconds later, whatever signals arrive and
// however early the system wakes the thread.
void SleepMilliseconds(uint32_t milliseconds);
