// Whole runs of the quorvex binary beside a BBS node (node_lock_holder) that
// holds DOS region locks on USER.SL2: the program waits them out as DOS
// would, also for a lock taken while its walk runs, and ends with the
// shared-file error line when a lock outlasts its attempts.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/kit/node_lock.h"
#include "tests/kit/run_program.h"
#include "tests/kit/seconds_since.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/two_node_bbs.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/bbsimage/user_tree.h"

namespace {

using Clock = std::chrono::steady_clock;
using kit::SecondsSince;
using namespace bbsimage;

// A multinode BBS in one directory, and the bulletin of a run that no node disturbs.
class LiveNodes : public testing::Test {
 protected:
  void Make(int users, Shape shape, uint8_t waitMethod = 2) {
    bbs = kit::WriteTwoNodeBbs(dir.path(), users, shape, waitMethod);
    userFile = dir.path() + "/USER.SL2";
    kit::ProgramRun run = Run();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    undisturbed = kit::ReadFile(dir.path() + "/REPORT.TXT");
  }
  kit::ProgramRun Run() { return kit::RunProgram(QUORVEX_BINARY, {"REPORT.TXT"}, dir.path()); }
  void ExpectTheUndisturbedBulletin() { EXPECT_EQ(kit::ReadFile(dir.path() + "/REPORT.TXT"), undisturbed); }

  kit::TempDir dir;
  Bbs bbs;
  std::string userFile;
  std::string undisturbed;
};

TEST_F(LiveNodes, ARecordLockHeldWhenTheWalkStartsIsWaitedOut) {
  Make(100, Shape::Random);
  kit::NodeLock node(userFile, bbs.users.RecordOffset(50), kUserRecordSize, 1000);
  Clock::time_point start = Clock::now();
  kit::ProgramRun run = Run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_GE(SecondsSince(start), 1.0 + 1.0);  // the lock, and the pause after the working line
  ExpectTheUndisturbedBulletin();
}

TEST_F(LiveNodes, AHeaderLockIsWaitedOut) {
  Make(100, Shape::Balanced);
  kit::NodeLock node(userFile, 0, 12, 1000);
  Clock::time_point start = Clock::now();
  kit::ProgramRun run = Run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_GE(SecondsSince(start), 1.0 + 1.0);
  ExpectTheUndisturbedBulletin();
}

// Without a wait method the 121 attempts follow one another at once.
TEST_F(LiveNodes, ARecordLockPastTheAttemptsEndsTheRunWithTheReadErrorLine) {
  Make(100, Shape::Balanced, 3);
  kit::NodeLock node(userFile, bbs.users.RecordOffset(70), kUserRecordSize);
  kit::ProgramRun run = Run();
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("READ Error 5 on file USER.SL2\n"), std::string::npos) << run.err;
}

bool Maps(pid_t pid, const std::string& name) {
  return kit::ReadFile("/proc/" + std::to_string(pid) + "/maps").find(name) != std::string::npos;
}

// The program is stopped once it has mapped USER.SL2 (at its first read,
// the header's), and so after a whole-file look at the locks that found
// none; a node then locks every record for 1.5 s, and the program goes on.
// A stop that comes only after the walk (on a loaded machine) is tried again.
TEST_F(LiveNodes, ARecordLockTakenWhileTheWalkRunsIsWaitedOut) {
  Make(200000, Shape::Random);
  bool duringTheWalk = false;
  for (int attempt = 0; attempt < 5 && !duringTheWalk; ++attempt) {
    unlink((dir.path() + "/REPORT.TXT").c_str());
    kit::Child program(QUORVEX_BINARY, {"REPORT.TXT"}, {.directory = dir.path()});
    Clock::time_point start = Clock::now();
    while (!Maps(program.pid(), "USER.SL2") && SecondsSince(start) < 10) {}
    ASSERT_EQ(kill(program.pid(), SIGSTOP), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // until it has stopped
    // Asleep, it is in the pause after the walk.
    duringTheWalk = !kit::SleepsInSystemCall(program.pid()) && access((dir.path() + "/REPORT.TXT").c_str(), F_OK) != 0;
    Clock::time_point locked = Clock::now();
    {
      kit::NodeLock node(userFile, bbs.users.RecordOffset(1), uint32_t(bbs.users.records.size()) * kUserRecordSize,
                         duringTheWalk ? 1500 : 1);
      ASSERT_TRUE(node.locked());
      ASSERT_EQ(kill(program.pid(), SIGCONT), 0);
    }
    kit::ProgramRun run = program.Wait();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ExpectTheUndisturbedBulletin();
    if (duringTheWalk) {
      EXPECT_GE(SecondsSince(locked), 1.5 + 1.0);
    }
  }
  EXPECT_TRUE(duringTheWalk) << "the program was never stopped before the end of its walk";
}

}  // namespace
