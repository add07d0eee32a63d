#include "bbsdata/shared_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bbsdata/multitasker.h"
#include "platform/services/files.h"
#include "platform/sim/sim.h"
#include "tests/kit/case_name.h"
#include "tests/kit/sim_fixture.h"
#include "tools/bbsimage/bbs_image.h"

namespace {

using sim::Call;

const std::string kPath = "C:\\BBS\\USER.SL2";
const std::string kLockErrorLine = "LOCK Error 33 on file " + kPath;

// Bytes that differ from position to position, so a misplaced copy shows.
sim::Bytes Pattern(size_t count, uint8_t seed) {
  sim::Bytes bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(seed + i * 7 + i / 251);
  return bytes;
}

// A shared data file: the header, the owner's bytes up to dataOffset, then the records.
sim::Bytes DataFile(uint16_t recordSize, uint32_t dataOffset, int records) {
  sim::Bytes bytes = bbsimage::FileHeader(recordSize, dataOffset);
  bytes.resize(dataOffset, 0);
  for (int n = 1; n <= records; ++n) {
    sim::Bytes record = Pattern(recordSize, uint8_t(n));
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

size_t CountOf(const sim::Machine& machine, Call call) { return machine.Calls(call, kPath).size(); }

// How many of the calls of one kind are followed by a wait (a release of
// the time slice) before the next such call or the end of the run.
size_t WaitedAfter(const sim::Machine& machine, Call call) {
  size_t waited = 0;
  bool pending = false;
  for (const sim::Event& event : machine.Log()) {
    if (event.call == call) pending = true;
    if (event.call == Call::Sti && pending) {
      ++waited;
      pending = false;
    }
  }
  return waited;
}

void Nothing() {}

class SharedFileTest : public kit::SimTest {
 protected:
  SharedFile file{};

  // The start-up steps this layer relies on, then body.
  sim::Outcome Run(bool multinode, const std::function<void()>& body) {
    return machine().Run([&] {
      DetectMultitasker();
      InitSharedFiles();
      SetFileOpenMode(OpenReadWriteDenyNone);
      SetMultinode(multinode);
      file = ClosedSharedFile();
      Text name;
      TextClear(name);
      TextAppend(name, kPath.c_str());
      FileAssign(file.fileRec, name);
      body();
    });
  }

  sim::Outcome Open(bool multinode, const std::function<void()>& after = Nothing) {
    return Run(multinode, [&] {
      EXPECT_TRUE(OpenSharedFile(file));
      after();
    });
  }
};

// A new start-up is single-node again until the configuration says otherwise.
TEST_F(SharedFileTest, StartUpForgetsAnEarlierMultinodeSetting) {
  machine().AddFile(kPath, DataFile(256, 1024, 1));
  sim::Outcome outcome = machine().Run([&] {
    InitSharedFiles();
    SetMultinode(true);
    InitSharedFiles();
    file = ClosedSharedFile();
    Text name;
    TextClear(name);
    TextAppend(name, kPath.c_str());
    FileAssign(file.fileRec, name);
    EXPECT_TRUE(OpenSharedFile(file));
  });
  EXPECT_FALSE(outcome.ended);
  EXPECT_TRUE(machine().Calls(Call::Lock).empty());
  EXPECT_EQ(file.recordSize, 256);
}

TEST_F(SharedFileTest, OpenThatFailsReturnsFalseQuietly) {
  sim::Outcome outcome = Run(true, [&] { EXPECT_FALSE(OpenSharedFile(file)); });
  EXPECT_FALSE(outcome.ended);
  EXPECT_FALSE(file.isOpen);
  EXPECT_TRUE(machine().ConsoleLines().empty());
}

struct DosVersion {
  uint8_t major;
  uint8_t minor;
};

class SingleNode : public SharedFileTest, public testing::WithParamInterface<DosVersion> {};

// A single-node BBS needs no file sharing, so neither its locks nor the DOS version matter.
TEST_P(SingleNode, HeaderIsReadUnderACountedLockWithoutDos) {
  machine().SetDosVersion(GetParam().major, GetParam().minor);
  machine().AddFile(kPath, DataFile(256, 1024, 2));
  int16_t depthDuringRead = -1;
  machine().OnCall(Call::Read, kPath, 1, [&] { depthDuringRead = file.lockDepth; });
  sim::Outcome outcome = Open(false);
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(depthDuringRead, 1);
  EXPECT_EQ(file.lockDepth, 0);
  EXPECT_TRUE(file.isOpen);
  EXPECT_EQ(file.recordSize, 256);
  EXPECT_EQ(file.dataOffset, 1024);
  EXPECT_EQ(machine().Calls(Call::Lock).size() + machine().Calls(Call::Unlock).size(), 0u);
  EXPECT_TRUE(machine().ConsoleLines().empty());
}

// "Dos3_20" for DOS 3.20.
std::string DosName(uint8_t major, uint8_t minor) {
  return "Dos" + std::to_string(major) + "_" + (minor < 10 ? "0" : "") + std::to_string(minor);
}

INSTANTIATE_TEST_SUITE_P(OldDos, SingleNode,
                         testing::Values(DosVersion{.major = 2, .minor = 10}, DosVersion{.major = 3, .minor = 0}),
                         [](const testing::TestParamInfo<DosVersion>& info) {
                           return DosName(info.param.major, info.param.minor);
                         });

struct VersionCase {
  uint8_t major;
  uint8_t minor;
  bool accepted;
};

class VersionGate : public SharedFileTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(VersionGate, MultinodeNeedsDos330) {
  machine().SetDosVersion(GetParam().major, GetParam().minor);
  machine().AddFile(kPath, DataFile(256, 1024, 1));
  sim::Outcome outcome = Run(true, [&] { OpenSharedFile(file); });
  if (GetParam().accepted) {
    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(CountOf(machine(), Call::Lock), 1u);
    EXPECT_EQ(CountOf(machine(), Call::Unlock), 1u);
    EXPECT_EQ(file.recordSize, 256);
  } else {
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(machine().ConsoleLines(),
              std::vector<std::string>{"DOS 3.3 or higher is required for running multinode systems."});
    EXPECT_TRUE(machine().Calls(Call::Lock).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionGate,
                         testing::Values(VersionCase{.major = 3, .minor = 0, .accepted = false},
                                         VersionCase{.major = 3, .minor = 10, .accepted = false},
                                         VersionCase{.major = 3, .minor = 20, .accepted = false},
                                         VersionCase{.major = 2, .minor = 99, .accepted = false},
                                         VersionCase{.major = 3, .minor = 30, .accepted = true},
                                         VersionCase{.major = 3, .minor = 31, .accepted = true},
                                         VersionCase{.major = 4, .minor = 0, .accepted = true},
                                         VersionCase{.major = 20, .minor = 30, .accepted = true}),
                         [](const testing::TestParamInfo<VersionCase>& info) {
                           return DosName(info.param.major, info.param.minor);
                         });

// The header read fails for good while its lock is held: the close on the
// way out releases the lock with one unlock, and a second close does nothing.
TEST_F(SharedFileTest, CloseReleasesAHeaderLockLeftHeldByAFailedRead) {
  machine().AddFile(kPath, DataFile(256, 1024, 1));
  machine().Inject(sim::Fault{.call = Call::Read, .path = kPath, .persistent = true, .code = DosGeneralFailure});
  sim::Outcome outcome = Run(true, [&] { OpenSharedFile(file); });
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(file.lockDepth, 1);
  EXPECT_EQ(machine().LocksHeld(), 1);

  machine().Run([&] { CloseSharedFile(file); });
  EXPECT_EQ(CountOf(machine(), Call::Unlock), 1u);
  EXPECT_EQ(CountOf(machine(), Call::Close), 1u);
  EXPECT_EQ(file.lockDepth, 0);
  EXPECT_FALSE(file.isOpen);
  EXPECT_EQ(machine().LocksHeld(), 0);
  EXPECT_EQ(machine().OpenHandles(), 0);

  size_t calls = machine().Log().size();
  machine().Run([&] { CloseSharedFile(file); });
  EXPECT_EQ(machine().Log().size(), calls);
}

TEST_F(SharedFileTest, ReopensAfterClose) {
  machine().AddFile(kPath, DataFile(128, 64, 1));
  Open(true, [&] {
    CloseSharedFile(file);
    EXPECT_TRUE(OpenSharedFile(file));
    EXPECT_EQ(file.recordSize, 128);
    EXPECT_EQ(machine().OpenHandles(), 1);
  });
}

struct RecordCase {
  int32_t record;
  int64_t position;
};

class RecordAddressing : public SharedFileTest, public testing::WithParamInterface<RecordCase> {};

// Positions beyond 64 KB show that the arithmetic is 32-bit.
TEST_P(RecordAddressing, RecordNIsNMinusOneRecordsPastTheDataOffset) {
  machine().AddFile(kPath, DataFile(40000, 24, 3));
  std::vector<uint8_t> buffer(40000);
  sim::Outcome outcome = Open(false, [&] { ReadSharedRecord(file, GetParam().record, buffer.data()); });
  ASSERT_FALSE(outcome.ended);
  sim::Event read = machine().Calls(Call::Read, kPath).back();
  EXPECT_EQ(read.position, GetParam().position);
  EXPECT_EQ(read.bytes, 40000);
  EXPECT_EQ(buffer, Pattern(40000, uint8_t(GetParam().record)));
  EXPECT_TRUE(machine().Calls(Call::Lock).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, RecordAddressing,
                         testing::Values(RecordCase{.record = 1, .position = 24},
                                         RecordCase{.record = 2, .position = 40024},
                                         RecordCase{.record = 3, .position = 80024}),
                         [](const testing::TestParamInfo<RecordCase>& info) {
                           return "Record" + std::to_string(info.param.record);
                         });

struct PlaceCase {
  const char* name;
  uint32_t dataOffset;
  int32_t record;
  bool inRange;
};

// clang-format off
const PlaceCase kPlaces[] = {
    {"FirstRecord",               24,          1,        true},
    {"NoRecord",                  24,          0,        false},
    {"NegativeRecord",            24,          -1,       false},
    {"LastBelow4GB",              1024,        16777212, true},   // at FFFFFC00h
    {"WrapsRoundTo0",             1024,        16777213, false},  // at 4 GB
    {"LargestRecordNumber",       1024,        0x7FFFFFFF, false},
    {"InTheHeader",               4,           1,        false},
    {"JustPastTheHeader",         12,          1,        true},
    {"SecondPastAHeaderOffset",   0,           2,        true},
    {"OffsetNear4GB",             0xFFFFFF00,  1,        true},
    {"PastTheOffsetNear4GB",      0xFFFFFF00,  2,        false},
};
// clang-format on

class RecordPlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(RecordPlace, InRangeOnlyAtA32BitPositionPastTheHeader) {
  SharedFile file{};
  file.recordSize = 256;
  file.dataOffset = int32_t(GetParam().dataOffset);
  EXPECT_EQ(RecordInRange(file, GetParam().record), GetParam().inRange);
}

INSTANTIATE_TEST_SUITE_P(Places, RecordPlace, testing::ValuesIn(kPlaces), kit::CaseName());

struct StopCase {
  const char* name;
  Call call;  // Lock or Unlock
  uint16_t code;
  const char* line;
};

const StopCase kStopCases[] = {
    {.name = "NoShareOnLock",
     .call = Call::Lock,
     .code = DosInvalidFunction,
     .line = "Share not detected.  Load SHARE.EXE or equivalent."},
    {.name = "InvalidHandleOnLock", .call = Call::Lock, .code = DosInvalidHandle, .line = "Invalid file handle"},
    {.name = "BufferOverflowOnLock",
     .call = Call::Lock,
     .code = DosSharingBufferOverflow,
     .line = "SHARE buffer overflow"},
    {.name = "NoShareOnUnlock",
     .call = Call::Unlock,
     .code = DosInvalidFunction,
     .line = "Share not detected.  Load SHARE.EXE or equivalent."},
    {.name = "BufferOverflowOnUnlock",
     .call = Call::Unlock,
     .code = DosSharingBufferOverflow,
     .line = "SHARE buffer overflow"},
};

class SharingStop : public SharedFileTest, public testing::WithParamInterface<StopCase> {};

TEST_P(SharingStop, EndsAtTheFirstAttemptWithExitCode2) {
  const StopCase& c = GetParam();
  machine().AddFile(kPath, DataFile(256, 1024, 1));
  machine().Inject(sim::Fault{.call = c.call, .path = kPath, .persistent = true, .code = c.code});
  sim::Outcome outcome = Run(true, [&] { OpenSharedFile(file); });
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(machine().ConsoleLines(), (std::vector<std::string>{"", c.line}));
  EXPECT_EQ(CountOf(machine(), c.call), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stops, SharingStop, testing::ValuesIn(kStopCases), kit::CaseName());

TEST_F(SharedFileTest, ShareNotLoadedStopsAtTheFirstLock) {
  machine().AddFile(kPath, DataFile(256, 1024, 1));
  machine().SetShareLoaded(false);
  sim::Outcome outcome = Run(true, [&] { OpenSharedFile(file); });
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(machine().ConsoleLines(),
            (std::vector<std::string>{"", "Share not detected.  Load SHARE.EXE or equivalent."}));
  EXPECT_EQ(CountOf(machine(), Call::Lock), 1u);
}

// A node holding the header for good: 46 attempts, each followed by its 9-tick wait.
TEST_F(SharedFileTest, LockRefused46TimesIsReportedAndTheOpenCarriesOn) {
  machine().AddFile(kPath, DataFile(256, 1024, 1));
  machine().LockElsewhere(kPath, 0, 12);
  machine().SetTicks(1000);
  sim::Outcome outcome = Run(true, [&] {
    SetWaitMethod(WaitTickCounter);
    EXPECT_TRUE(OpenSharedFile(file));
  });
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(CountOf(machine(), Call::Lock), 46u);
  EXPECT_EQ(WaitedAfter(machine(), Call::Lock), 46u);
  uint32_t waited = machine().Ticks() - 1000;
  EXPECT_GE(waited, 46u * 9);
  EXPECT_LE(waited, 46u * 12);
  EXPECT_EQ(machine().ConsoleLines(), std::vector<std::string>{kLockErrorLine});
  EXPECT_TRUE(machine().Calls(Call::Read, kPath).empty());
  EXPECT_TRUE(file.isOpen);
  EXPECT_EQ(file.lockDepth, 0);
  EXPECT_EQ(file.recordSize, 0);
  EXPECT_EQ(file.dataOffset, 0);
}

TEST_F(SharedFileTest, WithNoWaitMethodTheLockAttemptsTakeNoTime) {
  machine().AddFile(kPath, DataFile(256, 1024, 1));
  machine().LockElsewhere(kPath, 0, 12);
  Run(true, [&] {
    SetWaitMethod(WaitMethod(3));
    EXPECT_TRUE(OpenSharedFile(file));
  });
  EXPECT_EQ(CountOf(machine(), Call::Lock), 46u);
  EXPECT_TRUE(machine().Calls(Call::Sti).empty());
  EXPECT_EQ(machine().ConsoleLines(), std::vector<std::string>{kLockErrorLine});
}

TEST_F(SharedFileTest, LockLetGoElsewhereIsTakenAtTheNextAttempt) {
  machine().AddFile(kPath, DataFile(256, 1024, 1));
  machine().LockElsewhere(kPath, 4, 2);
  machine().OnCall(Call::Lock, kPath, 4, [&] { machine().UnlockElsewhere(kPath, 4, 2); });
  sim::Outcome outcome = Open(true);
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(CountOf(machine(), Call::Lock), 4u);
  EXPECT_TRUE(machine().ConsoleLines().empty());
  EXPECT_EQ(file.dataOffset, 1024);
}

TEST_F(SharedFileTest, UnlockRefused46TimesIsReportedAndTheProgramGoesOn) {
  machine().AddFile(kPath, DataFile(256, 1024, 1));
  machine().Inject(sim::Fault{.call = Call::Unlock, .path = kPath, .persistent = true, .code = DosLockViolation});
  sim::Outcome outcome = Open(true);
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(CountOf(machine(), Call::Unlock), 46u);
  EXPECT_EQ(machine().ConsoleLines(), std::vector<std::string>{"UNLOCK Error 33 on file " + kPath});
  EXPECT_EQ(file.lockDepth, 0);
  EXPECT_EQ(file.recordSize, 256);
}

struct ContentionCase {
  const char* name;
  Call call;
  uint16_t code;
  const char* line;
};

const ContentionCase kContentionCases[] = {
    {.name = "ReadDenied", .call = Call::Read, .code = DosAccessDenied, .line = "READ Error 5 on file "},
    {.name = "ReadLockViolation", .call = Call::Read, .code = DosLockViolation, .line = "READ Error 33 on file "},
    {.name = "WriteDenied", .call = Call::Write, .code = DosAccessDenied, .line = "WRITE Error 5 on file "},
    {.name = "WriteLockViolation", .call = Call::Write, .code = DosLockViolation, .line = "WRITE Error 33 on file "},
};

class Contention : public SharedFileTest, public testing::WithParamInterface<ContentionCase> {};

TEST_P(Contention, GivesUpAfter121AttemptsEachFollowedByAWait) {
  const ContentionCase& c = GetParam();
  machine().AddFile(kPath, DataFile(256, 1024, 1));
  uint8_t buffer[256] = {};
  sim::Outcome outcome = Open(false, [&] {
    machine().Inject(sim::Fault{.call = c.call, .path = kPath, .persistent = true, .code = c.code});
    if (c.call == Call::Read) {
      ReadAt(file.fileRec, buffer, 1024, 256);
    } else {
      WriteAt(file.fileRec, buffer, 1024, 256);
    }
    ADD_FAILURE() << "the program went on";
  });
  EXPECT_EQ(outcome.exitCode, 2);
  size_t attempts = CountOf(machine(), c.call) - (c.call == Call::Read ? 1 : 0);
  EXPECT_EQ(attempts, 121u);
  EXPECT_EQ(WaitedAfter(machine(), c.call), 121u);
  EXPECT_EQ(machine().ConsoleLines(), std::vector<std::string>{c.line + kPath});
  EXPECT_EQ(CountOf(machine(), Call::Open), 1u);
}

INSTANTIATE_TEST_SUITE_P(Errors, Contention, testing::ValuesIn(kContentionCases), kit::CaseName());

TEST_F(SharedFileTest, ReadWaitsUntilANodeLetsGoOfTheRecord) {
  machine().AddFile(kPath, DataFile(256, 1024, 1));
  machine().LockElsewhere(kPath, 1024, 256);
  // The header read is read 1; the record's attempts are reads 2 to 5.
  machine().OnCall(Call::Read, kPath, 5, [&] { machine().UnlockElsewhere(kPath, 1024, 256); });
  std::vector<uint8_t> buffer(256);
  sim::Outcome outcome = Open(true, [&] { ReadSharedRecord(file, 1, buffer.data()); });
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(CountOf(machine(), Call::Read), 5u);
  EXPECT_EQ(buffer, Pattern(256, 1));
  EXPECT_TRUE(machine().ConsoleLines().empty());
}

TEST_F(SharedFileTest, ShortFirstReadCopiesTheTailAnotherNodeAppended) {
  sim::Bytes original = DataFile(256, 24, 1);
  machine().AddFile(kPath, original);
  std::vector<uint8_t> buffer(256);
  sim::Outcome outcome = Open(false, [&] {
    machine().GrowFileElsewhere(kPath, Pattern(256, 2));
    ReadSharedRecord(file, 2, buffer.data());
  });
  ASSERT_FALSE(outcome.ended);
  EXPECT_EQ(buffer, Pattern(256, 2));
  EXPECT_EQ(CountOf(machine(), Call::Open), 2u);
  EXPECT_EQ(CountOf(machine(), Call::Close), 1u);
  std::vector<sim::Event> writes = machine().Calls(Call::Write, kPath);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].position, 280);
  EXPECT_EQ(writes[0].bytes, 256);
  sim::Bytes expected = original;
  sim::Bytes tail = Pattern(256, 2);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(machine().FileBytes(kPath), expected);
}

// A new file renamed over the name while the program reads: its bytes are
// no growth of the file the program holds, which is never written.
TEST_F(SharedFileTest, AFileRenamedOverTheNameIsNoGrowthOfTheOneHeld) {
  sim::Bytes renamed = DataFile(256, 24, 3);
  machine().AddFile(kPath, DataFile(256, 24, 1));
  machine().OnCall(sim::Call::Open, kPath, 2, [&] { machine().ReplaceFileElsewhere(kPath, renamed); });
  uint8_t buffer[256];
  sim::Outcome outcome = Open(false, [&] { ReadSharedRecord(file, 2, buffer); });
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(machine().ConsoleLines(), std::vector<std::string>{"READ Error 100 on file " + kPath});
  EXPECT_TRUE(machine().Calls(sim::Call::Write).empty());
  EXPECT_EQ(machine().FileBytes(kPath), renamed);
}

// Where every handle sees the live size, a node that rewrites the file
// (long, then cut short, then long again, each just before one of the
// program's seeks after the fresh open) never gets bytes written back: the
// retried read sees the file as it is.
TEST_F(SharedFileTest, LiveSizesAreNeverWrittenBackWhateverTheFileDoes) {
  sim::Bytes shortFile = DataFile(256, 24, 1);
  sim::Bytes longFile = DataFile(256, 24, 3);
  machine().AddFile(kPath, shortFile);
  machine().SetHandleSizesLive(true);
  // Seek 1 is the header's, seek 2 the record's first attempt. The later
  // ones are the size queries a copy would need, which live sizes never make.
  for (int seek : {3, 7, 10}) {
    machine().OnCall(
        sim::Call::Seek, kPath, seek, [&, seek] { machine().AddFile(kPath, seek == 7 ? shortFile : longFile); },
        seek == 3 ? sim::Firing::Required : sim::Firing::Optional);
  }
  std::vector<uint8_t> buffer(256);
  sim::Outcome outcome = Open(false, [&] { ReadSharedRecord(file, 2, buffer.data()); });
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(buffer, Pattern(256, 2));
  EXPECT_TRUE(machine().Calls(sim::Call::Write).empty());
  EXPECT_EQ(machine().FileBytes(kPath), longFile);
}

// A tail too long for one 16-bit count goes across in pieces the DOS heap can give.
TEST_F(SharedFileTest, LongTailIsCopiedInPieces) {
  sim::Bytes original = DataFile(256, 24, 1);
  machine().AddFile(kPath, original);
  sim::Bytes tail = Pattern(70000, 9);
  std::vector<uint8_t> buffer(256);
  int32_t oldSize = int32_t(original.size());
  sim::Outcome outcome = Open(false, [&] {
    machine().GrowFileElsewhere(kPath, tail);
    ReadAt(file.fileRec, buffer.data(), oldSize + 69000, 256);
  });
  ASSERT_FALSE(outcome.ended);
  EXPECT_EQ(buffer, sim::Bytes(tail.begin() + 69000, tail.begin() + 69256));
  int64_t next = oldSize;
  for (const sim::Event& write : machine().Calls(Call::Write, kPath)) {
    EXPECT_EQ(write.position, next);
    EXPECT_LE(write.bytes, 4096);
    next += write.bytes;
  }
  EXPECT_EQ(next, oldSize + 70000);
  std::vector<sim::Event> allocations = machine().Calls(Call::HeapAlloc);
  ASSERT_EQ(allocations.size(), 1u);
  EXPECT_LE(allocations[0].bytes, 4096);
  EXPECT_EQ(machine().Calls(Call::HeapFree).size(), 1u);
  sim::Bytes expected = original;
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(machine().FileBytes(kPath), expected);
}

TEST_F(SharedFileTest, RefreshWithoutHeapIsRuntimeError203) {
  machine().AddFile(kPath, DataFile(256, 24, 1));
  machine().SetHeapLimit(255);
  uint8_t buffer[256];
  sim::Outcome outcome = Open(false, [&] {
    machine().GrowFileElsewhere(kPath, Pattern(256, 2));
    ReadSharedRecord(file, 2, buffer);
  });
  EXPECT_EQ(outcome.exitCode, 203);
  EXPECT_EQ(machine().StandardOutput(), "Runtime error 203 at 0021:0004.\r\n");
  EXPECT_TRUE(machine().ConsoleLines().empty());
}

struct ShortReadCase {
  const char* name;
  std::function<void(sim::Machine&)> setup;
  size_t opens;  // including the file's own
};

const ShortReadCase kShortReadCases[] = {
    // A read that failed first is not taken for a stale size.
    {.name = "AfterAccessDenied",
     .setup =
         [](sim::Machine& m) {
           m.Inject(sim::Fault{.call = Call::Read, .path = kPath, .nth = 2, .code = DosAccessDenied});
         },
     .opens = 1},
    {.name = "FreshHandleCannotOpen",
     .setup =
         [](sim::Machine& m) {
           m.Inject(sim::Fault{.call = Call::Open, .path = kPath, .nth = 2, .code = DosTooManyOpenFiles});
         },
     .opens = 2},
    {.name = "NothingNewElsewhere", .setup = [](sim::Machine&) {}, .opens = 2},
};

class ShortRead : public SharedFileTest, public testing::WithParamInterface<ShortReadCase> {};

TEST_P(ShortRead, PastTheEndIsReadError100) {
  machine().AddFile(kPath, DataFile(256, 24, 1));
  GetParam().setup(machine());
  uint8_t buffer[256];
  sim::Outcome outcome = Open(false, [&] { ReadSharedRecord(file, 2, buffer); });
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(machine().ConsoleLines(), std::vector<std::string>{"READ Error 100 on file " + kPath});
  EXPECT_EQ(CountOf(machine(), Call::Open), GetParam().opens);
  EXPECT_TRUE(machine().Calls(Call::Write).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortRead, testing::ValuesIn(kShortReadCases), kit::CaseName());

TEST_F(SharedFileTest, FileShorterThanItsHeaderEndsWithReadError100) {
  machine().AddFile(kPath, sim::Bytes{1, 2, 3, 4, 5});
  sim::Outcome outcome = Run(true, [&] {
    OpenSharedFile(file);
    ADD_FAILURE() << "the program went on";
  });
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(machine().ConsoleLines(), std::vector<std::string>{"READ Error 100 on file " + kPath});
  EXPECT_EQ(CountOf(machine(), Call::Read), 2u);
  EXPECT_EQ(CountOf(machine(), Call::Open), 2u);
  EXPECT_EQ(CountOf(machine(), Call::Close), 1u);
  EXPECT_TRUE(machine().Calls(Call::Write).empty());
}

TEST_F(SharedFileTest, ShortWriteIsWriteError101AtOnce) {
  machine().AddFile(kPath, DataFile(256, 24, 1));
  uint8_t buffer[256] = {};
  sim::Outcome outcome = Open(false, [&] {
    machine().Inject(sim::Fault{.call = Call::Write, .path = kPath, .shortBy = 10});
    WriteAt(file.fileRec, buffer, 24, 256);
  });
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(machine().ConsoleLines(), std::vector<std::string>{"WRITE Error 101 on file " + kPath});
  EXPECT_EQ(CountOf(machine(), Call::Write), 1u);
  EXPECT_EQ(CountOf(machine(), Call::Open), 1u);
}

}  // namespace
