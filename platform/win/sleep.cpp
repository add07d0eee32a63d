#include "platform/hosted/sleep.h"

#include <windows.h>

namespace {

// Milliseconds on the monotonic clock (the performance counter).
uint64_t MonotonicMilliseconds() {
  static LARGE_INTEGER frequency = {};
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return uint64_t(now.QuadPart) / uint64_t(frequency.QuadPart) * 1000 +
         uint64_t(now.QuadPart) % uint64_t(frequency.QuadPart) * 1000 / uint64_t(frequency.QuadPart);
}

}  // namespace

// Sleeps until the deadline, however early Windows wakes the thread: a
// sleep made again with the time left never ends before it.
void SleepMilliseconds(uint32_t milliseconds) {
  uint64_t deadline = MonotonicMilliseconds() + milliseconds;
  for (uint64_t now = MonotonicMilliseconds(); now < deadline; now = MonotonicMilliseconds()) {
    Sleep(DWORD(deadline - now));
  }
}
