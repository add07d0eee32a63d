// What the Linux backend's lock checks promise beyond the service contract
// (contract_test.cpp): a read is done only if, at an instant about 1 ms
// earlier, no other process held a lock on the file, or none on the bytes it
// reads; at most 7 reads lean on an older look; and no answer stands for more
// than 4096 transfers. The figures are the promise, written out here on
// purpose apart from cached_answers.h.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/services/files.h"
#include "tests/kit/host_drive.h"
#include "tests/kit/node_lock.h"

namespace {

constexpr uint8_t kReadWrite = 0x42;

class LockAnswers : public testing::Test {
 protected:
  void SetUp() override {
    path = drive.Write("USER.SL2", std::string(64, 'u'));
    ASSERT_EQ(DosOpen("USER.SL2", kReadWrite, handle), 0);
  }
  void TearDown() override { EXPECT_EQ(DosClose(handle), 0); }

  uint16_t ReadAt(int32_t position, uint16_t count) {
    int32_t reached = 0;
    DosSeek(handle, position, SeekFromStart, reached);
    char buffer[64];
    uint16_t done = 0;
    return DosRead(handle, buffer, count, done);
  }

  kit::HostDrive drive;
  std::string path;
  uint16_t handle = 0;
};

TEST_F(LockAnswers, ALockTakenAfterACleanLookIsSeenOnceAMillisecondAndSevenReadsHavePassed) {
  EXPECT_EQ(ReadAt(20, 8), 0);
  kit::NodeLock node(path, 20, 8);
  ASSERT_TRUE(node.locked());
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  int missed = 0;
  while (missed <= 7 && ReadAt(20, 8) == 0) ++missed;
  EXPECT_LE(missed, 7);  // the eighth read after the look reads the clock at the latest
  EXPECT_EQ(ReadAt(20, 8), DosAccessDenied);
  EXPECT_EQ(ReadAt(28, 8), 0);  // every transfer is now checked on its own bytes
  EXPECT_EQ(ReadAt(24, 1), DosAccessDenied);
  node.LetGo();
  EXPECT_EQ(ReadAt(20, 8), 0);
}

TEST_F(LockAnswers, ALockTakenAfterACleanLookIsSeenWithin4096Transfers) {
  EXPECT_EQ(ReadAt(20, 8), 0);
  kit::NodeLock node(path, 20, 8);
  ASSERT_TRUE(node.locked());
  int reads = 1;
  while (reads <= 4097 && ReadAt(20, 8) == 0) ++reads;
  EXPECT_LE(reads, 4097);
}

}  // namespace
