// Whole runs of quorvex over a multinode BBS that Samba serves with the
// README's share, beside a node that reaches it over SMB: Samba places each
// of the node's SMB locks as a Linux lock too, so quorvex waits out a node's
// record lock, and a node's lock of the header is refused while quorvex
// holds it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/interop/samba_server.h"
#include "tests/kit/io_shim.h"
#include "tests/kit/node_lock.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/two_node_bbs.h"
#include "tools/bbsimage/bbs_image.h"

namespace {

using namespace bbsimage;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kHeaderSize = 12;  // the bytes of USER.SL2 that the header lock covers
const std::string kWorkingLine = "is now working on your";

// What the program has drawn on its terminal since the last look.
std::string Screen(const kit::Child& program) {
  std::string drawn;
  char buffer[4096];
  for (ssize_t got; (got = read(program.terminal(), buffer, sizeof buffer)) > 0;) drawn.append(buffer, size_t(got));
  return drawn;
}

// Asleep, as it is between attempts at a lock; false after 30 s.
bool AwaitSleep(const kit::Child& program) {
  for (Clock::time_point start = Clock::now(); Clock::now() - start < std::chrono::seconds(30);) {
    if (kit::SleepsInSystemCall(program.pid())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

class OverSamba : public testing::Test {
 protected:
  void SetUp() override {
    bbs = kit::WriteTwoNodeBbs(dir.path(), 100, Shape::Random);
    kit::ProgramRun run = kit::RunProgram(QUORVEX_BINARY, {"REPORT.TXT"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    unlocked = kit::ReadFile(report);
    ASSERT_EQ(unlink(report.c_str()), 0);
    samba = std::make_unique<interop::SambaServer>(dir.path());
  }

  kit::TempDir dir;
  const std::string report = dir.path() + "/REPORT.TXT";
  Bbs bbs;
  std::string unlocked;  // the bulletin of a run beside no node
  std::unique_ptr<interop::SambaServer> samba;
};

// The node holds a record until quorvex, asleep before its working line, has
// waited on it for 2 s more; once the node lets go quorvex goes on.
TEST_F(OverSamba, ANodesRecordLockIsWaitedOut) {
  auto node = std::make_unique<kit::NodeLock>(samba->Node(), "USER.SL2", bbs.users.RecordOffset(50), kUserRecordSize);
  ASSERT_TRUE(node->locked()) << samba->Log();
  kit::Child program(QUORVEX_BINARY, {"REPORT.TXT"},
                     {.directory = dir.path(), .terminal = true, .timeoutSeconds = 120});
  ASSERT_TRUE(AwaitSleep(program));
  std::string screen = Screen(program);
  ASSERT_EQ(screen.find(kWorkingLine), std::string::npos) << "the walk ended beside the node's lock";
  std::this_thread::sleep_for(std::chrono::seconds(2));
  screen += Screen(program);
  EXPECT_EQ(screen.find(kWorkingLine), std::string::npos) << "the walk ended beside the node's lock";
  node.reset();
  kit::ProgramRun run = program.Wait();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(kit::ReadFile(report), unlocked);
}

// quorvex stops itself once its header lock is in place; the node asks for
// those bytes then, and again once quorvex has ended.
TEST_F(OverSamba, ANodesLockOfTheHeaderIsRefusedWhileQuorvexHoldsIt) {
  kit::IoShim shim;
  shim.StopAtLock(1);
  kit::Child program(QUORVEX_BINARY, {"REPORT.TXT"},
                     {.directory = dir.path(), .environment = shim.environment(), .timeoutSeconds = 120});
  ASSERT_TRUE(program.AwaitStop());
  EXPECT_FALSE(kit::NodeLock(samba->Node(), "USER.SL2", 0, kHeaderSize).locked());
  ASSERT_EQ(kill(program.pid(), SIGCONT), 0);
  kit::ProgramRun run = program.Wait();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(kit::ReadFile(report), unlocked);
  EXPECT_TRUE(kit::NodeLock(samba->Node(), "USER.SL2", 0, kHeaderSize).locked()) << samba->Log();
}

}  // namespace
