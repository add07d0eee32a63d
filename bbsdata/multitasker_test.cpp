#include "bbsdata/multitasker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim.h"
#include "tests/kit/case_name.h"
#include "tests/kit/sim_fixture.h"

namespace {

using sim::Call;

std::vector<Call> CallsAmong(const sim::Machine& machine, const std::vector<Call>& kinds) {
  std::vector<Call> calls;
  for (const sim::Event& event : machine.Log()) {
    for (Call kind : kinds) {
      if (event.call == kind) calls.push_back(event.call);
    }
  }
  return calls;
}

struct DetectCase {
  const char* name;
  uint8_t desqview;
  uint8_t windowsEnhanced;
  uint8_t dosMajor;
  uint16_t windowsStandard;
  uint8_t doubleDos;
  MultitaskerKind kind;
  std::vector<Call> calls;  // the probes made, in order
};

// clang-format off
const std::vector<Call> kProbes = {Call::ProbeDesqview, Call::ProbeWindowsEnhanced, Call::Version,
                                   Call::ProbeWindowsStandard, Call::ProbeDoubleDos, Call::DoubleDosInvisible};
const std::vector<Call> kAllProbes = {Call::ProbeDesqview, Call::ProbeWindowsEnhanced, Call::Version,
                                      Call::ProbeWindowsStandard, Call::ProbeDoubleDos};

const DetectCase kDetectCases[] = {
    {"PlainDos", 0xFF, 0x00, 5, 0x4680, 0x00, MtNone, kAllProbes},
    {"DesqviewInsideWindowsEnhanced", 0x00, 0x03, 5, 0x4680, 0x00, MtDesqview, {Call::ProbeDesqview}},
    {"WindowsEnhanced", 0xFF, 0x03, 5, 0x4680, 0x00, MtWindowsEnhanced,
     {Call::ProbeDesqview, Call::ProbeWindowsEnhanced}},
    {"Windows386AnswersFF", 0xFF, 0xFF, 5, 0x4680, 0x00, MtWindowsEnhanced,
     {Call::ProbeDesqview, Call::ProbeWindowsEnhanced}},
    {"EnhancedAnswer80IsNone", 0xFF, 0x80, 5, 0x4680, 0x00, MtNone, kAllProbes},
    {"Os2", 0xFF, 0x00, 20, 0x4680, 0x00, MtOs2, {Call::ProbeDesqview, Call::ProbeWindowsEnhanced, Call::Version}},
    {"Os2CompatibilityBoxIsNone", 0xFF, 0x00, 10, 0x4680, 0x00, MtNone, kAllProbes},
    {"WindowsStandard", 0xFF, 0x00, 5, 0x0000, 0x00, MtWindowsStandard,
     {Call::ProbeDesqview, Call::ProbeWindowsEnhanced, Call::Version, Call::ProbeWindowsStandard}},
    {"DoubleDosVisible", 0xFF, 0x00, 5, 0x4680, 0x01, MtDoubleDos,
     {Call::ProbeDesqview, Call::ProbeWindowsEnhanced, Call::Version, Call::ProbeWindowsStandard, Call::ProbeDoubleDos,
      Call::ProbeDoubleDos}},
    {"DoubleDosInvisible", 0xFF, 0x00, 5, 0x4680, 0x02, MtDoubleDos,
     {Call::ProbeDesqview, Call::ProbeWindowsEnhanced, Call::Version, Call::ProbeWindowsStandard, Call::ProbeDoubleDos,
      Call::ProbeDoubleDos, Call::DoubleDosInvisible}},
};
// clang-format on

class Detection : public kit::SimTest, public testing::WithParamInterface<DetectCase> {};

TEST_P(Detection, FirstHostThatAnswersWins) {
  const DetectCase& c = GetParam();
  machine().SetDesqviewAnswer(c.desqview);
  machine().SetWindowsEnhancedAnswer(c.windowsEnhanced);
  machine().SetDosVersion(c.dosMajor, 0);
  machine().SetWindowsStandardAnswer(c.windowsStandard);
  machine().SetDoubleDosAnswer(c.doubleDos);

  machine().Run([] { DetectMultitasker(); });

  EXPECT_EQ(DetectedMultitasker(), c.kind);
  EXPECT_EQ(CallsAmong(machine(), kProbes), c.calls);
}

// Whatever an earlier run left behind, detection starts afresh: the wait goes
// by the BIOS time of day and the release call is tried again.
using DetectionAfresh = kit::SimTest;

TEST_F(DetectionAfresh, StartsEverySettingAfresh) {
  machine().ScriptReleaseAnswers({0x80, 0x00});
  machine().Run([] {
    DetectMultitasker();
    SetWaitMethod(WaitTickCounter);
    WaitTicks(0);  // refused: the DOS idle call from now on
    DetectMultitasker();
    WaitTicks(0);
  });
  EXPECT_EQ(CallsAmong(machine(), {Call::ReleaseWindows, Call::Idle}),
            (std::vector<Call>{Call::ReleaseWindows, Call::Idle, Call::ReleaseWindows}));
  EXPECT_FALSE(machine().Calls(Call::BiosTime).empty());
}

INSTANTIATE_TEST_SUITE_P(Hosts, Detection, testing::ValuesIn(kDetectCases), kit::CaseName());

struct ReleaseCase {
  const char* name;
  uint8_t desqview;
  bool windowsStandard;  // Windows in real or standard mode answers
  uint8_t doubleDos;
  std::vector<uint8_t> releaseAnswers;
  int releases;
  std::vector<Call> calls;
};

// clang-format off
const ReleaseCase kReleaseCases[] = {
    {"Desqview", 0x00, false, 0, {0x80}, 2,
     {Call::ReleaseDesqview, Call::Sti, Call::ReleaseDesqview, Call::Sti}},
    {"DoubleDos", 0xFF, false, 1, {0x80}, 2,
     {Call::ReleaseDoubleDos, Call::Sti, Call::ReleaseDoubleDos, Call::Sti}},
    {"PlainDosSupported", 0xFF, false, 0, {0x00}, 2,
     {Call::ReleaseWindows, Call::Sti, Call::ReleaseWindows, Call::Sti}},
    {"PlainDosRefusedFallsBackToIdleForGood", 0xFF, false, 0, {0x80, 0x00}, 3,
     {Call::ReleaseWindows, Call::Idle, Call::Sti, Call::Idle, Call::Sti, Call::Idle, Call::Sti}},
    {"WindowsStandardRefusedLater", 0xFF, true, 0, {0x00, 0x80, 0x00}, 3,
     {Call::ReleaseWindows, Call::Sti, Call::ReleaseWindows, Call::Idle, Call::Sti, Call::Idle, Call::Sti}},
};
// clang-format on

class Release : public kit::SimTest, public testing::WithParamInterface<ReleaseCase> {};

TEST_P(Release, UsesTheHostsCallAndReenablesInterrupts) {
  const ReleaseCase& c = GetParam();
  machine().SetDesqviewAnswer(c.desqview);
  if (c.windowsStandard) machine().SetWindowsStandardAnswer(0x0000);
  machine().SetDoubleDosAnswer(c.doubleDos);
  machine().ScriptReleaseAnswers(c.releaseAnswers);

  // Each wait of 0 ticks by the tick counter gives the slice away once.
  machine().Run([&] {
    DetectMultitasker();
    SetWaitMethod(WaitTickCounter);
    for (int i = 0; i < c.releases; ++i) WaitTicks(0);
  });

  EXPECT_EQ(CallsAmong(machine(),
                       {Call::ReleaseDesqview, Call::ReleaseDoubleDos, Call::ReleaseWindows, Call::Idle, Call::Sti}),
            c.calls);
}

INSTANTIATE_TEST_SUITE_P(Hosts, Release, testing::ValuesIn(kReleaseCases), kit::CaseName());

struct WaitCase {
  const char* name;
  uint8_t method;
  int16_t ticks;
  std::vector<uint32_t> readings;  // every reading the wait makes, in order
  std::vector<uint8_t> flags;      // midnight flags of the BIOS readings; none: all 0
  int releases;
};

// clang-format off
const WaitCase kWaitCases[] = {
    {"HundredthsPast99", WaitDosTime, 9, {94, 95, 99, 3, 10, 20, 30, 40, 44}, {}, 7},
    {"HundredthsSpinUntilChange", WaitDosTime, 1, {50, 50, 50, 55, 60}, {}, 1},
    {"HundredthsZeroTicks", WaitDosTime, 0, {10, 15, 20}, {}, 1},
    {"BiosCall", WaitBiosCall, 9, {100, 100, 101, 105, 110}, {}, 2},
    {"BiosCallPastMultipleOf65536", WaitBiosCall, 9, {0x1FFFD, 0x1FFFE, 0x20001, 0x20007}, {}, 2},
    {"BiosCallMidnight", WaitBiosCall, 9, {0x1800AC, 0x1800AE, 0x2, 0x7}, {0, 0, 1, 0}, 2},
    // Suspended across midnight by the host for longer than the fall of B0h ticks.
    {"BiosCallMidnightAfterLongPause", WaitBiosCall, 250, {0x1800AC, 0x1800AE, 0xC8, 0xF8}, {0, 0, 1, 0}, 2},
    {"BiosCallMidnightFlagTakenElsewhere", WaitBiosCall, 9, {0x1800AC, 0x1800AE, 0x2, 0x7}, {}, 2},
    {"BiosCallCountAboveOneDay", WaitBiosCall, 9, {0x1800AC, 0x1800AE, 0x1800B2, 0x1800B7}, {}, 2},
    {"BiosCallZeroTicks", WaitBiosCall, 0, {5, 6, 7}, {}, 1},
    {"TickCounter", WaitTickCounter, 9, {1000, 1001, 1004, 1010}, {}, 2},
    {"TickCounterMidnight", WaitTickCounter, 9, {0x1800AC, 0x1800AE, 0x2, 0x7}, {}, 2},
    {"TickCounterAboveOneDay", WaitTickCounter, 9, {0x1800AE, 0x1800B0, 0x1800B5, 0x1800B9}, {}, 2},
    {"TickCounterZeroTicks", WaitTickCounter, 0, {7, 8, 9}, {}, 1},
    {"MethodThreeReturnsAtOnce", 3, 9, {}, {}, 0},
    {"MethodFFReturnsAtOnce", 0xFF, 9, {}, {}, 0},
};
// clang-format on

Call ClockCall(uint8_t method) {
  switch (method) {
    case WaitBiosCall: return Call::BiosTime;
    case WaitDosTime: return Call::Time;
    default: return Call::Ticks;
  }
}

class Waiting : public kit::SimTest, public testing::WithParamInterface<WaitCase> {};

// The script holds exactly the readings the wait needs: one more or one fewer
// means the wait ran too long or ended too soon.
TEST_P(Waiting, EndsWhenTheTicksHavePassed) {
  const WaitCase& c = GetParam();
  machine().ScriptReleaseAnswers({0x00});
  if (c.method == WaitBiosCall) {
    std::vector<std::pair<uint32_t, uint8_t>> script;
    for (size_t i = 0; i < c.readings.size(); ++i) {
      script.push_back({c.readings[i], c.flags.empty() ? uint8_t(0) : c.flags[i]});
    }
    machine().ScriptBiosTime(script);
  } else if (c.method == WaitDosTime) {
    machine().ScriptHundredths(std::vector<uint8_t>(c.readings.begin(), c.readings.end()));
  } else {
    machine().ScriptTickCounter(c.readings);
  }

  machine().Run([&] {
    DetectMultitasker();
    SetWaitMethod(WaitMethod(c.method));
    WaitTicks(c.ticks);
  });

  std::vector<Call> clocks = {Call::BiosTime, Call::Time, Call::Ticks};
  EXPECT_EQ(CallsAmong(machine(), clocks).size(), c.readings.size());
  EXPECT_EQ(machine().Calls(Call::Sti).size(), size_t(c.releases));
  // Until the clock first changes the wait spins without giving the slice away.
  if (!c.readings.empty()) {
    size_t change = 1;
    while (c.readings[change] == c.readings[0]) ++change;
    size_t readsBeforeRelease = 0;
    for (const sim::Event& event : machine().Log()) {
      if (event.call == Call::Sti) break;
      if (event.call == ClockCall(c.method)) ++readsBeforeRelease;
    }
    EXPECT_EQ(readsBeforeRelease, change + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Clocks, Waiting, testing::ValuesIn(kWaitCases), kit::CaseName());

class VirtualClockWait : public kit::SimTest, public testing::WithParamInterface<uint8_t> {};

TEST_P(VirtualClockWait, NineTicksTakeAboutNineTicks) {
  machine().SetTicks(5000);
  machine().Run([] {
    DetectMultitasker();
    SetWaitMethod(WaitMethod(GetParam()));
    WaitTicks(9);
  });
  uint32_t waited = machine().Ticks() - 5000;
  EXPECT_GE(waited, 9u);
  EXPECT_LE(waited, 12u);
}

INSTANTIATE_TEST_SUITE_P(Clocks, VirtualClockWait,
                         testing::Values(uint8_t(WaitBiosCall), uint8_t(WaitDosTime), uint8_t(WaitTickCounter)),
                         [](const testing::TestParamInfo<uint8_t>& info) {
                           return info.param == WaitBiosCall  ? "BiosCall"
                                  : info.param == WaitDosTime ? "DosTime"
                                                              : "TickCounter";
                         });

struct DateCase {
  const char* name;
  uint16_t year;
  uint8_t month;
  uint8_t day;
  uint16_t nextYear;
  uint8_t nextMonth;
  uint8_t nextDay;
};

// A wait by the BIOS time of day whose first reading carries the midnight
// flag: the reading took the flag from DOS, so the wait moves the date on.
void PassMidnight(sim::Machine& machine) {
  machine.ScriptBiosTime({{3, 1}, {4, 0}, {13, 0}});
  machine.Run([] {
    DetectMultitasker();
    WaitTicks(9);
  });
}

class NextDate : public kit::SimTest, public testing::WithParamInterface<DateCase> {};

TEST_P(NextDate, MovesTheDosDateOnOneDay) {
  const DateCase& c = GetParam();
  machine().SetDate(c.year, c.month, c.day);
  PassMidnight(machine());
  uint16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  machine().GetDate(year, month, day);
  EXPECT_EQ(year, c.nextYear);
  EXPECT_EQ(month, c.nextMonth);
  EXPECT_EQ(day, c.nextDay);
}

const DateCase kDates[] = {
    {"ToLeapDay", 1996, 2, 28, 1996, 2, 29},          {"FromLeapDay", 1996, 2, 29, 1996, 3, 1},
    {"EndOfAShortFebruary", 1997, 2, 28, 1997, 3, 1}, {"Year2000IsALeapYear", 2000, 2, 28, 2000, 2, 29},
    {"EndOfA30DayMonth", 1996, 4, 30, 1996, 5, 1},    {"EndOfA31DayMonth", 1996, 1, 31, 1996, 2, 1},
    {"MidMonth", 1996, 6, 15, 1996, 6, 16},           {"NewYear", 1999, 12, 31, 2000, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Calendar, NextDate, testing::ValuesIn(kDates), kit::CaseName());

// A leap year must not leave February at 29 days for the next year.
using Calendar = kit::SimTest;

TEST_F(Calendar, FebruaryFollowsEachYear) {
  machine().SetDate(1996, 2, 28);
  PassMidnight(machine());
  machine().SetDate(1997, 2, 28);
  PassMidnight(machine());
  uint16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  machine().GetDate(year, month, day);
  EXPECT_EQ(month, 3);
  EXPECT_EQ(day, 1);
}

class MidnightFlag : public kit::SimTest, public testing::WithParamInterface<std::pair<uint8_t, uint8_t>> {};

// The BIOS call hands its midnight flag to whoever reads it: a flag of 1 moves the DOS date on.
TEST_P(MidnightFlag, OnlyAFlagOfOneMovesTheDate) {
  auto [flag, expectedDay] = GetParam();
  machine().SetDate(1999, 12, 30);
  machine().ScriptBiosTime({{3, flag}, {4, 0}, {13, 0}});
  machine().Run([] {
    DetectMultitasker();
    WaitTicks(9);
  });
  uint16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  machine().GetDate(year, month, day);
  EXPECT_EQ(day, expectedDay);
  EXPECT_EQ(machine().Calls(Call::SetDate).size(), flag == 1 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Flags, MidnightFlag,
                         testing::Values(std::pair<uint8_t, uint8_t>{0, 30}, std::pair<uint8_t, uint8_t>{1, 31},
                                         std::pair<uint8_t, uint8_t>{2, 30}),
                         [](const testing::TestParamInfo<std::pair<uint8_t, uint8_t>>& info) {
                           return "Flag" + std::to_string(info.param.first);
                         });

}  // namespace
