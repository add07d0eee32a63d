// Shared data files against a real second process holding DOS region locks,
// as a BBS node beside the program would.
#include "bbsdata/shared_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bbsdata/multitasker.h"
#include "platform/services/files.h"
#include "platform/program.h"
#include "platform/services/screen.h"
#include "tests/kit/host_drive.h"
#include "tests/kit/node_lock.h"
#include "tests/kit/run_program.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/bbsimage/user_tree.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kDosName[] = "C:\\USER.SL2";
constexpr uint32_t kDataOffset = 1024;

class SharedFileContention : public testing::Test {
 protected:
  kit::HostDrive drive;
  std::string hostFile;
  bbsimage::UserFile users = bbsimage::MakeUserFile({"AUSTIN, TX", "TORONTO, ON"}, bbsimage::Shape::Balanced);
  SharedFile file{};

  void SetUp() override {
    users.dataOffset = kDataOffset;
    hostFile = drive.Write("USER.SL2", bbsimage::UserFileBytes(users));
  }

  // The start-up of a multinode run, then the file assigned but not yet opened.
  void StartMultinode(WaitMethod method) {
    PlatformStartup();
    DetectMultitasker();
    InitSharedFiles();
    SetFileOpenMode(OpenReadWriteDenyNone);
    SetMultinode(true);
    SetWaitMethod(method);
    file = ClosedSharedFile();
    Text name;
    TextClear(name);
    TextAppend(name, kDosName);
    FileAssign(file.fileRec, name);
  }

  void TearDown() override { CloseSharedFile(file); }
};

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST_F(SharedFileContention, OpenRetriesUntilTheNodeLetsGoOfTheHeader) {
  kit::NodeLock node(hostFile, 0, 12, 1000);
  StartMultinode(WaitTickCounter);
  Clock::time_point start = Clock::now();
  ASSERT_TRUE(OpenSharedFile(file));
  // It waited for the node, and got the lock before running out of attempts.
  EXPECT_GE(SecondsSince(start), 0.5);
  EXPECT_LT(SecondsSince(start), 10.0);
  EXPECT_EQ(file.recordSize, bbsimage::kUserRecordSize);
  EXPECT_EQ(file.dataOffset, int32_t(kDataOffset));
  EXPECT_EQ(file.lockDepth, 0);
}

TEST_F(SharedFileContention, RecordReadWaitsUntilTheNodeLetsGo) {
  StartMultinode(WaitDosTime);
  ASSERT_TRUE(OpenSharedFile(file));
  bbsimage::Bytes bytes = bbsimage::UserFileBytes(users);
  kit::NodeLock node(hostFile, kDataOffset + 256, 256, 1000);
  // A read may miss a lock taken less than 1 ms before it; this one is older,
  // and seven reads after the header's bring the next one to a look at the clock.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::vector<uint8_t> record(256);
  for (int read = 0; read < 7; ++read) ReadSharedRecord(file, 1, record.data());
  Clock::time_point start = Clock::now();
  ReadSharedRecord(file, 2, record.data());
  EXPECT_GE(SecondsSince(start), 0.5);
  EXPECT_EQ(record, bbsimage::Bytes(bytes.begin() + kDataOffset + 256, bytes.begin() + kDataOffset + 512));
}

// Without a wait method the 46 attempts follow one another at once.
TEST_F(SharedFileContention, HeaderLockNeverReleasedIsReportedAndTheOpenCarriesOn) {
  kit::NodeLock node(hostFile, 0, 12);
  Clock::time_point start = Clock::now();
  kit::ProgramRun run = kit::RunInNewSession([&] {
    StartMultinode(WaitMethod(3));
    ScreenStartup();
    bool opened = OpenSharedFile(file);
    printf("opened %d, record size %u, lock depth %d\n", opened, file.recordSize, file.lockDepth);
    fflush(stdout);
    return 0;
  });
  EXPECT_LT(SecondsSince(start), 5.0);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, std::string("LOCK Error 33 on file ") + kDosName + "\n");
  EXPECT_EQ(run.out, "opened 1, record size 0, lock depth 0\n");
}

}  // namespace
