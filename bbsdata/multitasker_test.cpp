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

// The hosts' answers, plain DOS's unless a case says otherwise.
struct DetectCase {
  const char* name;
  uint8_t desqview = 0xFF;
  uint8_t windowsEnhanced = 0x00;
  uint8_t dosMajor = 5;
  uint16_t windowsStandard = 0x4680;
  uint8_t doubleDos = 0x00;
  MultitaskerKind kind;
  std::vector<Call> calls;  // the probes made, in order
};

const std::vector<Call> kProbes = {Call::ProbeDesqview,        Call::ProbeWindowsEnhanced, Call::Version,
                                   Call::ProbeWindowsStandard, Call::ProbeDoubleDos,       Call::DoubleDosInvisible};
const std::vector<Call> kAllProbes = {Call::ProbeDesqview, Call::ProbeWindowsEnhanced, Call::Version,
                                      Call::ProbeWindowsStandard, Call::ProbeDoubleDos};

const DetectCase kDetectCases[] = {
    {.name = "PlainDos", .kind = MtNone, .calls = kAllProbes},
    {.name = "DesqviewInsideWindowsEnhanced",
     .desqview = 0x00,
     .windowsEnhanced = 0x03,
     .kind = MtDesqview,
     .calls = {Call::ProbeDesqview}},
    {.name = "WindowsEnhanced",
     .windowsEnhanced = 0x03,
     .kind = MtWindowsEnhanced,
     .calls = {Call::ProbeDesqview, Call::ProbeWindowsEnhanced}},
    {.name = "Windows386AnswersFF",
     .windowsEnhanced = 0xFF,
     .kind = MtWindowsEnhanced,
     .calls = {Call::ProbeDesqview, Call::ProbeWindowsEnhanced}},
    {.name = "EnhancedAnswer80IsNone", .windowsEnhanced = 0x80, .kind = MtNone, .calls = kAllProbes},
    {.name = "Os2",
     .dosMajor = 20,
     .kind = MtOs2,
     .calls = {Call::ProbeDesqview, Call::ProbeWindowsEnhanced, Call::Version}},
    {.name = "Os2CompatibilityBoxIsNone", .dosMajor = 10, .kind = MtNone, .calls = kAllProbes},
    {.name = "WindowsStandard",
     .windowsStandard = 0x0000,
     .kind = MtWindowsStandard,
     .calls = {Call::ProbeDesqview, Call::ProbeWindowsEnhanced, Call::Version, Call::ProbeWindowsStandard}},
    {.name = "DoubleDosVisible",
     .doubleDos = 0x01,
     .kind = MtDoubleDos,
     .calls = {Call::ProbeDesqview, Call::ProbeWindowsEnhanced, Call::Version, Call::ProbeWindowsStandard,
               Call::ProbeDoubleDos, Call::ProbeDoubleDos}},
    {.name = "DoubleDosInvisible",
     .doubleDos = 0x02,
     .kind = MtDoubleDos,
     .calls = {Call::ProbeDesqview, Call::ProbeWindowsEnhanced, Call::Version, Call::ProbeWindowsStandard,
               Call::ProbeDoubleDos, Call::ProbeDoubleDos, Call::DoubleDosInvisible}},
};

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
  uint8_t desqview = 0xFF;
  bool windowsStandard = false;  // Windows in real or standard mode answers
  uint8_t doubleDos = 0;
  std::vector<uint8_t> releaseAnswers;
  int releases;
  std::vector<Call> calls;
};

const ReleaseCase kReleaseCases[] = {
    {.name = "Desqview",
     .desqview = 0x00,
     .releaseAnswers = {0x80},
     .releases = 2,
     .calls = {Call::ReleaseDesqview, Call::Sti, Call::ReleaseDesqview, Call::Sti}},
    {.name = "DoubleDos",
     .doubleDos = 1,
     .releaseAnswers = {0x80},
     .releases = 2,
     .calls = {Call::ReleaseDoubleDos, Call::Sti, Call::ReleaseDoubleDos, Call::Sti}},
    {.name = "PlainDosSupported",
     .releaseAnswers = {0x00},
     .releases = 2,
     .calls = {Call::ReleaseWindows, Call::Sti, Call::ReleaseWindows, Call::Sti}},
    {.name = "PlainDosRefusedFallsBackToIdleForGood",
     .releaseAnswers = {0x80, 0x00},
     .releases = 3,
     .calls = {Call::ReleaseWindows, Call::Idle, Call::Sti, Call::Idle, Call::Sti, Call::Idle, Call::Sti}},
    {.name = "WindowsStandardRefusedLater",
     .windowsStandard = true,
     .releaseAnswers = {0x00, 0x80, 0x00},
     .releases = 3,
     .calls = {Call::ReleaseWindows, Call::Sti, Call::ReleaseWindows, Call::Idle, Call::Sti, Call::Idle, Call::Sti}},
};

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
  std::vector<uint8_t> flags{};    // midnight flags of the BIOS readings; none: all 0
  int releases;
};

const WaitCase kWaitCases[] = {
    {.name = "HundredthsPast99",
     .method = WaitDosTime,
     .ticks = 9,
     .readings = {94, 95, 99, 3, 10, 20, 30, 40, 44},
     .releases = 7},
    {.name = "HundredthsSpinUntilChange",
     .method = WaitDosTime,
     .ticks = 1,
     .readings = {50, 50, 50, 55, 60},
     .releases = 1},
    {.name = "HundredthsZeroTicks", .method = WaitDosTime, .ticks = 0, .readings = {10, 15, 20}, .releases = 1},
    {.name = "BiosCall", .method = WaitBiosCall, .ticks = 9, .readings = {100, 100, 101, 105, 110}, .releases = 2},
    {.name = "BiosCallPastMultipleOf65536",
     .method = WaitBiosCall,
     .ticks = 9,
     .readings = {0x1FFFD, 0x1FFFE, 0x20001, 0x20007},
     .releases = 2},
    {.name = "BiosCallMidnight",
     .method = WaitBiosCall,
     .ticks = 9,
     .readings = {0x1800AC, 0x1800AE, 0x2, 0x7},
     .flags = {0, 0, 1, 0},
     .releases = 2},
    // Suspended across midnight by the host for longer than the fall of B0h ticks.
    {.name = "BiosCallMidnightAfterLongPause",
     .method = WaitBiosCall,
     .ticks = 250,
     .readings = {0x1800AC, 0x1800AE, 0xC8, 0xF8},
     .flags = {0, 0, 1, 0},
     .releases = 2},
    {.name = "BiosCallMidnightFlagTakenElsewhere",
     .method = WaitBiosCall,
     .ticks = 9,
     .readings = {0x1800AC, 0x1800AE, 0x2, 0x7},
     .releases = 2},
    {.name = "BiosCallCountAboveOneDay",
     .method = WaitBiosCall,
     .ticks = 9,
     .readings = {0x1800AC, 0x1800AE, 0x1800B2, 0x1800B7},
     .releases = 2},
    {.name = "BiosCallZeroTicks", .method = WaitBiosCall, .ticks = 0, .readings = {5, 6, 7}, .releases = 1},
    {.name = "TickCounter", .method = WaitTickCounter, .ticks = 9, .readings = {1000, 1001, 1004, 1010}, .releases = 2},
    {.name = "TickCounterMidnight",
     .method = WaitTickCounter,
     .ticks = 9,
     .readings = {0x1800AC, 0x1800AE, 0x2, 0x7},
     .releases = 2},
    {.name = "TickCounterAboveOneDay",
     .method = WaitTickCounter,
     .ticks = 9,
     .readings = {0x1800AE, 0x1800B0, 0x1800B5, 0x1800B9},
     .releases = 2},
    {.name = "TickCounterZeroTicks", .method = WaitTickCounter, .ticks = 0, .readings = {7, 8, 9}, .releases = 1},
    {.name = "MethodThreeReturnsAtOnce", .method = 3, .ticks = 9, .readings = {}, .releases = 0},
    {.name = "MethodFFReturnsAtOnce", .method = 0xFF, .ticks = 9, .readings = {}, .releases = 0},
};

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

struct Date {
  uint16_t year;
  uint8_t month;
  uint8_t day;
};

struct DateCase {
  const char* name;
  Date date;
  Date next;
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
  machine().SetDate(c.date.year, c.date.month, c.date.day);
  PassMidnight(machine());
  uint16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  machine().GetDate(year, month, day);
  EXPECT_EQ(year, c.next.year);
  EXPECT_EQ(month, c.next.month);
  EXPECT_EQ(day, c.next.day);
}

// Dates as year, month, day.
const DateCase kDates[] = {
    {.name = "ToLeapDay", .date = {1996, 2, 28}, .next = {1996, 2, 29}},
    {.name = "FromLeapDay", .date = {1996, 2, 29}, .next = {1996, 3, 1}},
    {.name = "EndOfAShortFebruary", .date = {1997, 2, 28}, .next = {1997, 3, 1}},
    {.name = "Year2000IsALeapYear", .date = {2000, 2, 28}, .next = {2000, 2, 29}},
    {.name = "EndOfA30DayMonth", .date = {1996, 4, 30}, .next = {1996, 5, 1}},
    {.name = "EndOfA31DayMonth", .date = {1996, 1, 31}, .next = {1996, 2, 1}},
    {.name = "MidMonth", .date = {1996, 6, 15}, .next = {1996, 6, 16}},
    {.name = "NewYear", .date = {1999, 12, 31}, .next = {2000, 1, 1}},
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

struct FlagCase {
  uint8_t flag;
  uint8_t day;  // of 30 December 1999 after the wait
};

class MidnightFlag : public kit::SimTest, public testing::WithParamInterface<FlagCase> {};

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
                         testing::Values(FlagCase{.flag = 0, .day = 30}, FlagCase{.flag = 1, .day = 31},
                                         FlagCase{.flag = 2, .day = 30}),
                         [](const testing::TestParamInfo<FlagCase>& info) {
                           return "Flag" + std::to_string(info.param.flag);
                         });

}  // namespace
