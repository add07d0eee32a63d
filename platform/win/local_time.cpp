// The local time from Windows, to the millisecond.
#include "platform/hosted/local_time.h"

#include <windows.h>

LocalTime ReadLocalTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return LocalTime{
      .year = now.wYear,
      .month = uint8_t(now.wMonth),
      .day = uint8_t(now.wDay),
      .hour = uint8_t(now.wHour),
      .minute = uint8_t(now.wMinute),
      .second = uint8_t(now.wSecond),
      .nanoseconds = uint32_t(now.wMilliseconds) * 1000000,
  };
}
