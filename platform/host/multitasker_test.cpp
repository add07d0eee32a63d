#include "platform/services/multitasker.h"

#include <gtest/gtest.h>

namespace {

// The answers that make the program see no multitasker and release by 1680h.
TEST(MultitaskerCalls, EveryHostIsAbsentAndReleasingIsSupported) {
  EXPECT_EQ(ProbeDesqview(), 0xFF);
  EXPECT_EQ(ProbeWindowsEnhanced(), 0x00);
  EXPECT_NE(ProbeWindowsStandard(), 0x0000);
  EXPECT_EQ(ProbeDoubleDos(), 0x00);
  EXPECT_EQ(ReleaseWindows(), 0x00);
}

}  // namespace
