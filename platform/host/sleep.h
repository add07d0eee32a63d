// A real sleep that gives the processor to the host, whatever signals arrive.
#pragma once

#include <time.h>

#include <cerrno>
#include <cstdint>

inline void SleepMilliseconds(uint32_t milliseconds) {
  struct timespec pause = {time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}
