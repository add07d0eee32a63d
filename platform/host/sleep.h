// A real sleep that gives the processor to the host, whatever signals arrive.
#pragma once

#include <time.h>

#include <cerrno>
#include <cstdint>

inline void SleepNanoseconds(uint64_t nanoseconds) {
  struct timespec pause = {time_t(nanoseconds / 1000000000), long(nanoseconds % 1000000000)};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {}
}

inline void SleepMilliseconds(uint32_t milliseconds) { SleepNanoseconds(uint64_t(milliseconds) * 1000000); }
