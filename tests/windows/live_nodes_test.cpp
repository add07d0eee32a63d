// The Windows build under Wine beside a BBS node on Linux that holds
// open-file-description locks on USER.SL2, as a node under a DOS emulator
// there does: Wine turns the program's region locks into locks on the Linux
// file, so the two refuse each other's locks, and the program finds the
// node's locks before each read, which Wine would let through, and holds
// the bytes until the read is done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/kit/node_lock.h"
#include "tests/kit/program_on_path.h"
#include "tests/kit/run_program.h"
#include "tests/kit/seconds_since.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/two_node_bbs.h"
#include "tests/windows/windows_build.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/bbsimage/bbs_writer.h"
#include "tools/bbsimage/user_tree.h"

namespace {

using Clock = std::chrono::steady_clock;
using kit::SecondsSince;
using namespace bbsimage;

// A two-node BBS in one directory, and the bulletin of a run that no node disturbs.
class WindowsLiveNodes : public testing::Test {
 protected:
  void SetUp() override {
    bbs = kit::WriteTwoNodeBbs(dir.path(), 100, Shape::Random);
    userFile = dir.path() + "/USER.SL2";
    kit::ProgramRun run = Run();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    undisturbed = kit::ReadFile(dir.path() + "/REPORT.TXT");
  }
  kit::ProgramRun Run() {
    return windows::Run(windows::BuildFile("quorvex.exe"), {"REPORT.TXT"}, {.directory = dir.path()});
  }
  void ExpectTheUndisturbedBulletin() { EXPECT_EQ(kit::ReadFile(dir.path() + "/REPORT.TXT"), undisturbed); }

  kit::TempDir dir;
  Bbs bbs;
  std::string userFile;
  std::string undisturbed;
};

TEST_F(WindowsLiveNodes, ANodesHeaderLockIsWaitedOut) {
  kit::NodeLock node(userFile, 0, 12, 3000);
  ASSERT_TRUE(node.locked());
  Clock::time_point start = Clock::now();
  kit::ProgramRun run = Run();
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_GE(SecondsSince(start), 3.0 + 1.0);  // the lock, and the pause after the working line
  ExpectTheUndisturbedBulletin();
}

// Wine reads through the node's lock; the program must not.
TEST_F(WindowsLiveNodes, ANodesRecordLockIsWaitedOut) {
  kit::NodeLock node(userFile, bbs.users.RecordOffset(50), kUserRecordSize, 2000);
  ASSERT_TRUE(node.locked());
  Clock::time_point start = Clock::now();
  kit::ProgramRun run = Run();
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_GE(SecondsSince(start), 2.0 + 1.0);
  ExpectTheUndisturbedBulletin();
}

struct flock LockOf(short type, off_t start, off_t length) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return lock;
}

struct flock HeaderLock(short type) {
  return LockOf(type, 0, 12);
}

// The program holds its header lock for an instant while it reads the
// header. A node on Linux (this test) looks for that lock without taking
// one, as often as it can; once it sees it, it asks for the same bytes and
// must be refused. A run whose instant the look missed is tried again.
TEST_F(WindowsLiveNodes, ItsHeaderLockRefusesANode) {
  int fd = open(userFile.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  bool refused = false;
  for (int attempt = 0; attempt < 10 && !refused; ++attempt) {
    auto program = windows::Start(windows::BuildFile("quorvex.exe"), {"REPORT.TXT"}, {.directory = dir.path()});
    Clock::time_point start = Clock::now();
    while (!refused && SecondsSince(start) < 1.0) {
      struct flock look = HeaderLock(F_WRLCK);
      ASSERT_EQ(fcntl(fd, F_OFD_GETLK, &look), 0);
      if (look.l_type == F_UNLCK) continue;
      struct flock take = HeaderLock(F_WRLCK);
      if (fcntl(fd, F_OFD_SETLK, &take) == 0) {
        struct flock give = HeaderLock(F_UNLCK);
        fcntl(fd, F_OFD_SETLK, &give);
        continue;
      }
      EXPECT_EQ(errno, EAGAIN);
      refused = true;
    }
    program->CloseInput();
    kit::ProgramRun run = program->Wait();
    EXPECT_EQ(run.exitCode, 0) << run.out;
    ExpectTheUndisturbedBulletin();
  }
  close(fd);
  EXPECT_TRUE(refused) << "the node never saw the program's header lock";
}

// A record the program reads stays locked until the read is done, as DOS
// refuses a node the bytes of a read under way: no node can lock it and
// change it between the program's look for others' locks and its read.
// strace stretches the first read of a record (the third read of
// USER.SL2) to half a second; a node that sees a record locked asks for it
// a tenth of a second later and must be refused.
TEST(WindowsRecordReads, ARecordStaysLockedUntilItsReadIsDone) {
  std::string strace = kit::ProgramOnPath("strace", "strace");
  ASSERT_FALSE(strace.empty());
  kit::TempDir dir;
  Bbs bbs;
  bbs.config = {.nodeNumber = 1, .nodeCount = 2, .dataPath = ""};
  bbs.users = MakeUserFile({"AUSTIN, TX", "TORONTO, ON", "Denver,CO"}, Shape::Random);
  WriteBbs(bbs, dir.path(), dir.path());
  std::string userFile = dir.path() + "/USER.SL2";
  std::vector<std::string> command = {
      "-o", "/dev/null",          "-P", userFile,
      "-e", "trace=read,pread64", "-e", "inject=read,pread64:delay_enter=500000:when=3"};
  for (const std::string& word : windows::WineCommand(windows::BuildFile("quorvex.exe"), {"REPORT.TXT"})) {
    command.push_back(word);
  }
  kit::Child program(strace, command, {.directory = dir.path()});
  int fd = open(userFile.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::string answer;
  for (Clock::time_point start = Clock::now(); answer.empty() && SecondsSince(start) < 10.0;) {
    struct flock look = LockOf(F_WRLCK, off_t(bbs.users.dataOffset), 0);
    ASSERT_EQ(fcntl(fd, F_OFD_GETLK, &look), 0);
    if (look.l_type == F_UNLCK) continue;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    struct flock take = LockOf(F_WRLCK, look.l_start, look.l_len);
    answer = fcntl(fd, F_OFD_SETLK, &take) == 0 ? "granted" : "refused";
  }
  close(fd);
  EXPECT_EQ(answer, "refused") << "granted: the program let go of the record before its read was done";
  program.CloseInput();
  kit::ProgramRun run = program.Wait();
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
}

}  // namespace
