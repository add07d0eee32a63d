#include <gtest/gtest.h>
#include <time.h>

#include "platform/services/clocks.h"

namespace {

constexpr uint32_t kTicksPerDay = 0x1800B0;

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

TEST(HostClocks, SetDateChecksTheDateAndLeavesTheHostClockAlone) {
  const struct {
    uint16_t year;
    uint8_t month, day;
    uint8_t answer;
  } kCases[] = {
      {1980, 1, 1, 0x00},    {2099, 12, 31, 0x00},  {1996, 2, 29, 0x00},  {2000, 2, 29, 0x00},
      {1997, 2, 29, 0xFF},   {1999, 4, 31, 0xFF},   {1979, 12, 31, 0xFF}, {2100, 1, 1, 0xFF},
      {2000, 0, 1, 0xFF},    {2000, 13, 1, 0xFF},   {2000, 1, 0, 0xFF},
      {0x4445, 0x53, 0x51, 0xFF},  // the DESQview probe, which a set-date call must refuse
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
    EXPECT_EQ(DosSetDate(c.year, c.month, c.day), c.answer);
  }
  uint16_t yearAfter = 0;
  uint8_t monthAfter = 0, dayAfter = 0;
  DosGetDate(yearAfter, monthAfter, dayAfter);
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  localtime_r(&now.tv_sec, &local);
  EXPECT_EQ(yearAfter, local.tm_year + 1900);
  EXPECT_EQ(monthAfter, local.tm_mon + 1);
  EXPECT_EQ(dayAfter, local.tm_mday);
}

}  // namespace
