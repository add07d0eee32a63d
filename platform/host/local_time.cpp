// The local time from the host's real-time clock and time zone.
#include "platform/hosted/local_time.h"

#include <time.h>

LocalTime ReadLocalTime() {
  struct timespec real;
  clock_gettime(CLOCK_REALTIME, &real);
  struct tm local;
  localtime_r(&real.tv_sec, &local);
  return LocalTime{
      .year = uint16_t(local.tm_year + 1900),
      .month = uint8_t(local.tm_mon + 1),
      .day = uint8_t(local.tm_mday),
      .hour = uint8_t(local.tm_hour),
      .minute = uint8_t(local.tm_min),
      .second = uint8_t(local.tm_sec),
      .nanoseconds = uint32_t(real.tv_nsec),
  };
}
