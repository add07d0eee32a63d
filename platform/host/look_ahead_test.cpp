// What a hint does to the Linux backend's mapped view beyond the service
// contract (contract_test.cpp): the chains it starts look into the mapping
// only where the file was last seen to be, and a file cut shorter under them
// never ends the program with SIGBUS or SIGSEGV.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/services/files.h"
#include "tests/kit/host_drive.h"

namespace {

constexpr uint8_t kReadWrite = 0x42;  // deny none
constexpr uint16_t kRecord = 256;
constexpr int32_t kRecords = 4096;  // 1 MB: far records are far from the reads
constexpr RecordLinks kLinks{0, kRecord, {1, 5}};

class Hints : public testing::Test {
 protected:
  void SetUp() override {
    path = drive.Write("USER.SL2", std::string(size_t(kRecords) * kRecord, 'a'));
    ASSERT_EQ(DosOpen("USER.SL2", kReadWrite, handle), 0);
  }
  void TearDown() override { EXPECT_EQ(DosClose(handle), 0); }

  // Record from's first link names record to.
  void Link(int32_t from, int32_t to) {
    uint8_t bytes[4] = {uint8_t(to), uint8_t(to >> 8), uint8_t(to >> 16), uint8_t(to >> 24)};
    int32_t position = 0;
    uint16_t done = 0;
    ASSERT_EQ(DosSeek(handle, (from - 1) * kRecord + kLinks.linkAt[0], SeekFromStart, position), 0);
    ASSERT_EQ(DosWrite(handle, bytes, sizeof bytes, done), 0);
  }
  // Four bytes at the start of the file, as the reads see them.
  std::string ReadHead() {
    char bytes[4];
    int32_t position = 0;
    uint16_t done = 0;
    EXPECT_EQ(DosSeek(handle, 0, SeekFromStart, position), 0);
    EXPECT_EQ(DosRead(handle, bytes, sizeof bytes, done), 0);
    return std::string(bytes, done);
  }

  kit::HostDrive drive;
  std::string path;
  uint16_t handle = 0;
};

// The chain reaches records whose pages are gone, while the size the view
// last saw still holds them: the look is made under the SIGBUS guard. (A
// round in which the size was looked at again before the chain moved on
// looks at nothing; most rounds take microseconds.)
TEST_F(Hints, AChainIntoPagesCutAwayEndsQuietly) {
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(truncate(path.c_str(), off_t(kRecords) * kRecord), 0);
    Link(2000, 3000);
    Link(3000, 4000);
    EXPECT_EQ(ReadHead(), "aaaa");
    PrefetchRecords(handle, kLinks, 2000);
    ASSERT_EQ(truncate(path.c_str(), 4096), 0);
    for (int read = 0; read < 8; ++read) EXPECT_EQ(ReadHead(), "aaaa");
  }
}

// Links that lead past the end of the file, and past the mapping, start no
// look there: one would fault outside the guard.
TEST_F(Hints, AChainPastTheEndStopsThere) {
  Link(2000, kRecords + 1);
  Link(3000, 100000);
  Link(3500, 0x7FFFFFFF);
  Link(3600, -5);
  for (int32_t record : {2000, 3000, 3500, 3600, kRecords + 1, 100000}) {
    PrefetchRecords(handle, kLinks, record);
    for (int read = 0; read < 8; ++read) EXPECT_EQ(ReadHead(), "aaaa");
  }
}

}  // namespace
