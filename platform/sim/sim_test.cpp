// The simulated machine's own DOS semantics, the ones the program's tests lean
// on beyond the service contract (contract_test.cpp): paths, handles,
// attributes, faults, scripting and the virtual clock.
#include <gmock/gmock.h>

#include "platform/services/clocks.h"
#include "platform/services/files.h"
#include "platform/services/find.h"
#include "platform/services/locks.h"
#include "platform/services/memory.h"
#include "platform/services/multitasker.h"
#include "platform/console.h"
#include "platform/program.h"
#include "tests/kit/case_name.h"
#include "tests/kit/sim_fixture.h"
#include "tests/kit/source_tree.h"
#include "tests/kit/temp_dir.h"

namespace {

using sim::Call;

using ::testing::ElementsAre;

constexpr uint8_t kRead = 0x40;  // read access, deny none

sim::Bytes Counting(size_t size) {
  sim::Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i);
  return bytes;
}

class SimMachineTest : public kit::SimTest {
 protected:
  uint16_t Open(const char* name, uint8_t mode = OpenReadWriteDenyNone) {
    uint16_t handle = 0;
    EXPECT_EQ(DosOpen(name, mode, handle), 0) << name;
    return handle;
  }
  // Reads count bytes at position; returns the error number, done the bytes moved.
  uint16_t ReadAt(uint16_t handle, uint32_t position, uint16_t count, uint16_t& done) {
    int32_t reached = 0;
    EXPECT_EQ(DosSeek(handle, int32_t(position), SeekFromStart, reached), 0);
    buffer.assign(count, 0);
    return DosRead(handle, buffer.data(), count, done);
  }
  uint16_t WriteAt(uint16_t handle, uint32_t position, const sim::Bytes& bytes, uint16_t& done) {
    int32_t reached = 0;
    EXPECT_EQ(DosSeek(handle, int32_t(position), SeekFromStart, reached), 0);
    return DosWrite(handle, bytes.data(), uint16_t(bytes.size()), done);
  }
  sim::Bytes buffer;
};

struct PathCase {
  const char* name;
  const char* path;
  uint16_t code;
};

class SimPaths : public kit::SimTest, public testing::WithParamInterface<PathCase> {};

// Relative paths start at the current directory of their drive, C:\BBS on C:.
TEST_P(SimPaths, ResolveLikeDos) {
  machine().AddFile("C:\\BBS\\DATA\\USER.SL2", Counting(10));
  machine().AddFile("D:\\CONFIG.SL2", Counting(4));
  machine().SetCurrentDirectory("C:\\BBS");
  uint16_t handle = 0;
  EXPECT_EQ(DosOpen(GetParam().path, OpenReadWriteDenyNone, handle), GetParam().code);
  if (GetParam().code == 0) DosClose(handle);
  EXPECT_EQ(machine().OpenHandles(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimPaths,
    testing::Values(PathCase{.name = "Absolute", .path = "c:/bbs/data/user.sl2", .code = 0},
                    PathCase{.name = "Relative", .path = "DATA\\User.Sl2", .code = 0},
                    PathCase{.name = "FromTheRoot", .path = "\\BBS\\DATA\\USER.SL2", .code = 0},
                    PathCase{.name = "DotAndDotDot", .path = "..\\BBS\\.\\DATA\\USER.SL2", .code = 0},
                    PathCase{.name = "OtherDriveRelative", .path = "D:CONFIG.SL2", .code = 0},
                    PathCase{.name = "OtherDriveAbsolute", .path = "D:\\config.sl2", .code = 0},
                    PathCase{.name = "MissingFile", .path = "DATA\\NODES.SL2", .code = DosFileNotFound},
                    PathCase{.name = "MissingDirectory", .path = "NODATA\\USER.SL2", .code = DosPathNotFound},
                    PathCase{.name = "FileAsDirectory", .path = "DATA\\USER.SL2\\X", .code = DosPathNotFound},
                    PathCase{.name = "Directory", .path = "DATA", .code = DosAccessDenied}),
    kit::CaseName());

// The log names the file in full and in capitals, with the open mode.
TEST_F(SimMachineTest, LogNamesFilesInFull) {
  machine().AddFile("C:\\BBS\\DATA\\USER.SL2", Counting(10));
  machine().SetCurrentDirectory("C:\\BBS");
  Open("data/user.sl2");
  EXPECT_EQ(machine().Log().front().ToString(), "open C:\\BBS\\DATA\\USER.SL2 mode 42 -> 0");
}

// Handles 0-4 are the standard devices of a 20-entry handle table.
TEST_F(SimMachineTest, FifteenHandlesFromFiveTheLowestFreeFirst) {
  machine().AddFile("C:\\A.DAT", {});
  std::vector<uint16_t> handles;
  uint16_t handle = 0;
  while (DosOpen("C:\\A.DAT", kRead, handle) == 0) handles.push_back(handle);
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.size(), 15u);
  EXPECT_EQ(DosOpen("C:\\A.DAT", kRead, handle), DosTooManyOpenFiles);
  EXPECT_EQ(DosCreate("C:\\B.DAT", handle), DosTooManyOpenFiles);
  EXPECT_EQ(DosClose(handles[3]), 0);
  EXPECT_EQ(Open("C:\\A.DAT", kRead), handles[3]);
}

struct MaskCase {
  const char* name;
  const char* path;
  uint8_t mask;
  uint16_t code;
};

class SimFindFirst : public kit::SimTest, public testing::WithParamInterface<MaskCase> {};

// What no other machine can show: hidden and system files, and directories
// with their bit in the mask.
TEST_P(SimFindFirst, MatchesByAttributeMask) {
  machine().AddFile("C:\\HIDDEN", Counting(3), AttrHidden);
  machine().AddFile("C:\\SYSTEM", {}, AttrSystem);
  machine().AddDirectory("C:\\DIR");
  machine().AddFile("C:\\PLAIN", {});
  int32_t size = -1;
  EXPECT_EQ(DosFindFirst(GetParam().path, GetParam().mask, size), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimFindFirst,
    testing::Values(
        MaskCase{.name = "HiddenWithTheProgramsMask", .path = "C:\\HIDDEN", .mask = 0x21, .code = DosNoMoreFiles},
        MaskCase{.name = "HiddenWithItsBit", .path = "C:\\HIDDEN", .mask = 0x02, .code = 0},
        MaskCase{.name = "SystemWithTheProgramsMask", .path = "C:\\SYSTEM", .mask = 0x21, .code = DosNoMoreFiles},
        MaskCase{.name = "SystemWithItsBits", .path = "C:\\SYSTEM", .mask = 0x06, .code = 0},
        MaskCase{.name = "DirectoryWithItsBit", .path = "C:\\DIR", .mask = 0x10, .code = 0},
        MaskCase{.name = "WildcardsAreNotLookedFor", .path = "C:\\PLAI?", .mask = 0x21, .code = DosNoMoreFiles}),
    kit::CaseName());

TEST_F(SimMachineTest, EachHandleKeepsItsOwnIdeaOfTheSize) {
  machine().AddFile("C:\\F", Counting(20));
  uint16_t stale = Open("C:\\F");
  machine().GrowFileElsewhere("C:\\F", {20, 21, 22, 23, 24});
  uint16_t done = 0;
  EXPECT_EQ(ReadAt(stale, 16, 8, done), 0);
  EXPECT_EQ(done, 4);  // ends at the size this handle learned
  int32_t end = 0;
  EXPECT_EQ(DosSeek(stale, 0, SeekFromEnd, end), 0);
  EXPECT_EQ(end, 20);

  // A fresh handle sees the real size; writing the tail back through the
  // stale handle moves its idea on, and the read then finds its bytes.
  uint16_t fresh = Open("C:\\F");
  EXPECT_EQ(DosSeek(fresh, 0, SeekFromEnd, end), 0);
  EXPECT_EQ(end, 25);
  EXPECT_EQ(ReadAt(fresh, 20, 5, done), 0);
  sim::Bytes tail = buffer;
  EXPECT_EQ(WriteAt(stale, 20, tail, done), 0);
  EXPECT_EQ(ReadAt(stale, 16, 8, done), 0);
  EXPECT_EQ(done, 8);
  EXPECT_EQ(machine().FileBytes("C:\\F"), Counting(25));
}

TEST_F(SimMachineTest, DrivesCanBeWriteProtectedOrFull) {
  machine().AddFile("A:\\F", Counting(4));
  machine().SetWriteProtected('a', true);
  uint16_t handle = 0;
  EXPECT_EQ(DosCreate("A:\\NEW", handle), CriticalErrorBase);
  handle = Open("A:\\F");  // DOS opens for writing and fails the write
  uint16_t done = 0;
  EXPECT_EQ(WriteAt(handle, 0, {1}, done), CriticalErrorBase);

  machine().SetDiskFree('C', 3);
  ASSERT_EQ(DosCreate("C:\\OUT", handle), 0);
  EXPECT_EQ(DosWrite(handle, "abcdef", 6, done), 0);
  EXPECT_EQ(done, 3);
  EXPECT_EQ(machine().FileBytes("C:\\OUT"), (sim::Bytes{'a', 'b', 'c'}));
}

TEST_F(SimMachineTest, InjectedFaultsHitTheNthCallOnAPath) {
  machine().AddFile("C:\\BBS\\USER.SL2", Counting(100));
  machine().AddFile("C:\\OTHER", Counting(100));
  machine().Inject({.call = Call::Read, .path = "c:/bbs/user.sl2", .nth = 2, .code = DosLockViolation});
  machine().Inject({.call = Call::Read, .path = "C:\\BBS\\USER.SL2", .nth = 4, .persistent = true, .shortBy = 3});
  uint16_t user = Open("C:\\BBS\\USER.SL2");
  uint16_t other = Open("C:\\OTHER");
  std::vector<std::pair<uint16_t, uint16_t>> results;
  for (int i = 0; i < 5; ++i) {
    uint16_t done = 0;
    uint16_t code = ReadAt(user, 0, 10, done);
    results.push_back({code, done});
    EXPECT_EQ(ReadAt(other, 0, 10, done), 0);
  }
  using P = std::pair<uint16_t, uint16_t>;
  EXPECT_THAT(results, ElementsAre(P{0, 10}, P{33, 0}, P{0, 10}, P{0, 7}, P{0, 7}));
  EXPECT_EQ(machine().Calls(Call::Read, "C:\\BBS\\USER.SL2")[3].ToString(),
            "read C:\\BBS\\USER.SL2 @0 +10 -> 0 moved 7");
}

// The countdown fails each call of a run in turn; afterwards nothing may be left held.
TEST_F(SimMachineTest, CountdownFailsEveryCallOfARunInTurn) {
  auto run = [] {
    uint16_t handle = 0;
    if (DosOpen("C:\\F", OpenReadWriteDenyNone, handle) != 0) return;
    if (DosLockRegion(handle, false, 0, 12) == 0) {
      uint8_t bytes[12];
      uint16_t done = 0;
      DosRead(handle, bytes, 12, done);
      DosLockRegion(handle, true, 0, 12);
    }
    DosClose(handle);
    if (void* block = HeapAlloc(16)) HeapFree(block, 16);
  };
  std::vector<Call> failed;
  for (int n = 1;; ++n) {
    sim::Machine& m = sim::Reset();
    m.AddFile("C:\\F", Counting(20));
    m.FailNthCall(n, DosAccessDenied);
    m.Run(run);
    EXPECT_EQ(m.OpenHandles(), 0) << n;
    EXPECT_EQ(m.HeapBlocks(), 0) << n;
    if (m.FailableCallsSoFar() < n) break;  // the run no longer met the fault
    for (const sim::Event& event : m.Log()) {
      if (event.result != 0) failed.push_back(event.call);
    }
  }
  EXPECT_THAT(failed, ElementsAre(Call::Open, Call::Lock, Call::Read, Call::Unlock, Call::Close, Call::HeapAlloc));
}

// One that never meets its call tested nothing: the reset that ends the
// test says so (and still gives a fresh machine), unless the test allowed it.
TEST_F(SimMachineTest, FaultsAndActionsThatNeverFireAreMisuses) {
  machine().AddFile("C:\\F", Counting(10));
  machine().Inject({.call = Call::Read, .path = "c:\\f", .nth = 2, .code = DosAccessDenied});
  machine().Inject({.call = Call::Read, .nth = 1, .code = DosAccessDenied});
  machine().Inject({.call = Call::Write, .code = DosAccessDenied, .firing = sim::Firing::Optional});
  machine().OnCall(Call::Lock, "C:\\F", 1, [] {});
  machine().OnCall(Call::Seek, "C:\\F", 1, [] {});
  machine().OnCall(
      Call::Unlock, "", 1, [] {}, sim::Firing::Optional);
  uint16_t done = 0;
  EXPECT_EQ(ReadAt(Open("C:\\F"), 0, 4, done), DosAccessDenied);
  try {
    sim::Reset();
    ADD_FAILURE() << "no misuse";
  } catch (const std::logic_error& misuse) {
    EXPECT_STREQ(misuse.what(),
                 "simulated machine: never fired, so tested nothing:\n"
                 "  the fault on read C:\\F #2\n"
                 "  the action on lock C:\\F #1");
  }
  EXPECT_NO_THROW(sim::Reset());
  EXPECT_THROW(machine().Inject({.call = Call::Version, .code = 1}), std::logic_error);  // cannot fail
}

// The list of failable calls in tests/README.md is the machine's.
TEST(SimCalls, TheReadmeListsTheFailableCalls) {
  std::vector<std::string> failable;
#define QUORVEX_FAILABLE_NAME(call, logName, canFail) \
  if (canFail) failable.push_back(#call);
  QUORVEX_SIM_CALLS(QUORVEX_FAILABLE_NAME)
#undef QUORVEX_FAILABLE_NAME
  std::string readme = kit::ReadSourceFile("tests/README.md");
  size_t start = readme.find("Failable calls:");
  ASSERT_NE(start, std::string::npos);
  std::string list = readme.substr(start, readme.find('(', start) - start);
  std::vector<std::string> listed;
  for (size_t open = list.find('`'); open != std::string::npos; open = list.find('`', open + 1)) {
    size_t close = list.find('`', open + 1);
    listed.push_back(list.substr(open + 1, close - open - 1));
    open = close;
  }
  EXPECT_EQ(listed, failable);
}

TEST_F(SimMachineTest, ActionsRunJustBeforeTheirCall) {
  machine().AddFile("C:\\F", Counting(10));
  machine().LockElsewhere("C:\\F", 0, 12);
  machine().OnCall(Call::Lock, "C:\\F", 3, [&] { machine().UnlockElsewhere("C:\\F", 0, 12); });
  uint16_t handle = Open("C:\\F");
  EXPECT_EQ(DosLockRegion(handle, false, 0, 12), DosLockViolation);
  EXPECT_EQ(DosLockRegion(handle, false, 0, 12), DosLockViolation);
  EXPECT_EQ(DosLockRegion(handle, false, 0, 12), 0);
}

TEST_F(SimMachineTest, ClockMovesOnlyOnReadsAndReleases) {
  machine().SetTicks(1000);
  uint32_t ticks = 0;
  for (int i = 0; i < 4; ++i) BiosTimeOfDay(ticks);
  EXPECT_EQ(ticks, 1000u);  // a quarter tick per read
  EXPECT_EQ(BiosTickCounter(), 1001u);
  ReleaseWindows();
  DosIdle();
  ReleaseDesqview();
  ReleaseDoubleDos();
  EXPECT_EQ(machine().Ticks(), 1005u);

  // Hundredths follow whole ticks: 5.49 hundredths a tick.
  machine().SetTicks(18);
  EXPECT_EQ(DosTimeHundredths(), 98);
  machine().SetTicks(19);
  EXPECT_EQ(DosTimeHundredths(), 4);

  machine().ScriptHundredths({95, 99, 3});
  machine().ScriptBiosTime({{65535, 0}, {2, 1}});
  EXPECT_EQ(DosTimeHundredths(), 95);
  EXPECT_EQ(DosTimeHundredths(), 99);
  EXPECT_EQ(DosTimeHundredths(), 3);
  EXPECT_EQ(BiosTimeOfDay(ticks), 0);
  EXPECT_EQ(ticks, 65535u);
  EXPECT_EQ(BiosTimeOfDay(ticks), 1);
  EXPECT_EQ(ticks, 2u);
  EXPECT_EQ(BiosTimeOfDay(ticks), 0);  // the virtual clock again, from the last reading
  EXPECT_EQ(ticks, 2u);
}

TEST_F(SimMachineTest, MidnightFlagGoesToWhoeverReadsTheClockFirst) {
  machine().SetDate(1996, 2, 28);
  machine().SetTicks(0x1800AF);
  ReleaseWindows();  // past midnight
  uint32_t ticks = 0;
  EXPECT_EQ(BiosTimeOfDay(ticks), 1);
  EXPECT_EQ(ticks, 0u);
  EXPECT_EQ(BiosTimeOfDay(ticks), 0);
  uint16_t year = 0;
  uint8_t month = 0, day = 0;
  DosGetDate(year, month, day);
  EXPECT_EQ(day, 28);  // the BIOS read took the flag: DOS's date stays

  machine().SetTicks(0x1800AF);
  ReleaseWindows();
  DosGetDate(year, month, day);  // DOS finds the flag itself and moves on
  EXPECT_EQ(month, 2);
  EXPECT_EQ(day, 29);
}

TEST_F(SimMachineTest, SetDateTakesAValidDate) {
  machine().SetDate(1997, 2, 28);
  EXPECT_EQ(DosSetDate(1997, 2, 29), 0xFF);
  EXPECT_EQ(DosSetDate(1996, 2, 29), 0);
  EXPECT_EQ(ProbeDesqview(), 0xFF);  // its own call, which changes no date
  uint16_t year = 0;
  uint8_t month = 0, day = 0;
  machine().GetDate(year, month, day);
  EXPECT_EQ(year * 10000 + month * 100 + day, 19960229);
  EXPECT_EQ(machine().Calls(Call::SetDate).size(), 2u);
}

TEST_F(SimMachineTest, RunEndsAtDosExitAfterTheHooks) {
  sim::Outcome outcome = machine().Run([] {
    ConsoleStartup();
    ConsoleLine("hello");
    ConsoleClear();
    ConsoleDelay(1000);
    RuntimeError(101, SiteReportLine);
  });
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exitCode, 101);
  EXPECT_EQ(machine().StandardOutput(), "Runtime error 101 at 0002:0003.\r\n");
  EXPECT_THAT(machine().Console(), ElementsAre("hello", "CLEAR", "DELAY 1000"));
  std::vector<Call> calls;
  for (const sim::Event& event : machine().Log()) calls.push_back(event.call);
  EXPECT_THAT(calls, ElementsAre(Call::ScreenStart, Call::ScreenLine, Call::ScreenClear, Call::Delay,
                                 Call::ScreenRestore, Call::Stdout, Call::Exit));
  EXPECT_FALSE(machine().Run([] {}).ended);
}

// A console that takes only part of a line (a full disk under redirected
// output) fails the line as a short write.
TEST_F(SimMachineTest, AConsoleLineCutShortIsRuntimeError101) {
  machine().Inject({.call = Call::ScreenLine, .shortBy = 2});
  sim::Outcome outcome = machine().Run([] {
    ConsoleStartup();
    ConsoleLine("hello");
  });
  EXPECT_EQ(outcome.exitCode, 101);
  EXPECT_THAT(machine().Console(), ElementsAre("hel"));
  EXPECT_EQ(machine().StandardOutput(), "Runtime error 101 at 0001:0001.\r\n");
}

TEST_F(SimMachineTest, MemoryHasLimits) {
  machine().SetHeapLimit(100);
  void* block = HeapAlloc(60);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(HeapAlloc(41), nullptr);
  HeapFree(block, 60);
  EXPECT_NE(HeapAlloc(100), nullptr);

  machine().SetWordStoreLimit(1000);
  WordStore store{};
  EXPECT_FALSE(WordStoreCreate(store, 1001));
  EXPECT_EQ(store.block, 0u);
  ASSERT_TRUE(WordStoreCreate(store, 1000));
  EXPECT_EQ(WordStoreGet(store, 999), 0u);
  WordStorePut(store, 999, 7);
  EXPECT_EQ(WordStoreGet(store, 999), 7u);
  EXPECT_THROW(WordStoreGet(store, 1000), std::logic_error);
  WordStoreRelease(store);
  EXPECT_EQ(store.block, 0u);
}

TEST_F(SimMachineTest, KitInstallsTheBbsWhereTheProgramLooks) {
  bbsimage::Bbs bbs;
  bbs.config.dataPath = "DATA\\";  // relative to the BBS directory
  bbs.users = bbsimage::MakeUserFile({"Chicago, IL"}, bbsimage::Shape::Balanced);
  InstallBbs(bbs);
  int32_t size = 0;
  EXPECT_EQ(DosFindFirst("CONFIG.SL2", 0x21, size), 0);
  EXPECT_EQ(size, 6858);
  EXPECT_EQ(machine().FileBytes("C:\\BBS\\DATA\\USER.SL2"), bbsimage::UserFileBytes(bbs.users));
  EXPECT_EQ(machine().FileBytes("c:\\bbs\\data\\nodes.sl2")->size(), 256u);
}

}  // namespace
