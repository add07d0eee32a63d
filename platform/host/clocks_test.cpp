#include <gtest/gtest.h>
#include <time.h>

#include "platform/services/clocks.h"

namespace {

double SecondsSinceLocalMidnight() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
}

TEST(HostClocks, TicksCountFromLocalMidnightAtThePcTimerRate) {
  double before = SecondsSinceLocalMidnight();
  uint32_t ticks = 0;
  uint8_t midnight = BiosTimeOfDay(ticks);
  uint32_t counter = BiosTickCounter();
  double after = SecondsSinceLocalMidnight();

  EXPECT_EQ(midnight, 0);
  EXPECT_LT(ticks, kTicksPerDay);
  EXPECT_LT(counter, kTicksPerDay);
  if (after < before) GTEST_SKIP() << "midnight passed during the test";
  const double kRate = 1193180.0 / 65536.0;
  EXPECT_GE(ticks, uint32_t(before * kRate));
  EXPECT_LE(ticks, uint32_t(after * kRate));
  EXPECT_GE(counter, ticks);
  EXPECT_LE(counter, uint32_t(after * kRate));
  EXPECT_LT(DosTimeHundredths(), 100);
}

// The contract checks the answers; the host's own clock must not move.
TEST(HostClocks, SetDateLeavesTheHostClockAlone) {
  EXPECT_EQ(DosSetDate(1996, 2, 29), 0x00);
  uint16_t year = 0;
  uint8_t month = 0, day = 0;
  DosGetDate(year, month, day);
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  localtime_r(&now.tv_sec, &local);
  EXPECT_EQ(year, local.tm_year + 1900);
  EXPECT_EQ(month, local.tm_mon + 1);
  EXPECT_EQ(day, local.tm_mday);
}

}  // namespace
