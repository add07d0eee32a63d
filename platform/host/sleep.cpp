#include "platform/hosted/sleep.h"

#include <time.h>

#include "platform/host/uninterrupted.h"

// Sleeps until a time on the monotonic clock, made again after every
// interruption. A relative sleep made again with the time left would gain
// the kernel's timer slack at each restart, so that a stream of signals
// could stretch a one-second pause without end.
void SleepMilliseconds(uint32_t milliseconds) {
  struct timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  uint64_t end = uint64_t(deadline.tv_nsec) + uint64_t(milliseconds) * 1000000;
  deadline.tv_sec += time_t(end / 1000000000);
  deadline.tv_nsec = long(end % 1000000000);
  UninterruptedErrorNumber([&] { return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr); });
}
