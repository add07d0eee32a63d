// Whole runs of the Windows build whose lines or bulletin meet a full disk,
// ending as the Linux build's and DOS's runs end: without a console the
// console lines go to standard output, and one on a full device takes
// none of them (run-time error 101); a bulletin on a full disk is made and
// its first write comes up short (101), rather than the create failing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tests/windows/windows_build.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/bbsimage/bbs_writer.h"
#include "tools/bbsimage/user_tree.h"

namespace {

using namespace bbsimage;

constexpr int kCannotSetUp = 77;

void StandardOutputOnAFullDevice() {
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0 || dup2(full, STDOUT_FILENO) != STDOUT_FILENO) _exit(kCannotSetUp);
}

class WindowsFullDisk : public testing::Test {
 protected:
  void SetUp() override {
    bbs.config = {.nodeNumber = 1, .nodeCount = 2, .dataPath = ""};
    bbs.users = MakeUserFile({"Springfield, IL", "Denver,CO", "Toronto, ON"}, Shape::Random);
    WriteBbs(bbs, dir.path(), dir.path());
  }
  // quorvex.exe writing report, in a child of a new session that first runs
  // setUp, which ends it with kCannotSetUp when it cannot do its part.
  kit::ProgramRun RunAfter(const std::function<void()>& setUp, const std::string& report) {
    std::vector<std::string> argv = windows::WineCommand(windows::BuildFile("quorvex.exe"), {report});
    return kit::RunInNewSession(
        [&] {
          setUp();
          std::vector<char*> pointers;
          for (std::string& word : argv) pointers.push_back(word.data());
          pointers.push_back(nullptr);
          execve(pointers[0], pointers.data(), environ);
          return 127;
        },
        {.directory = dir.path()});
  }

  kit::TempDir dir;
  Bbs bbs;
};

TEST_F(WindowsFullDisk, StandardOutputOnAFullDeviceEndsTheRunAtTheFirstLine) {
  kit::ProgramRun run = RunAfter(StandardOutputOnAFullDevice, "REPORT.TXT");
  EXPECT_EQ(run.exitCode, 101) << run.err;
  EXPECT_FALSE(dir.Exists("REPORT.TXT")) << "the bulletin was made after a console line failed";
}

// --version that standard output cannot take ends as the Linux program's
// does: one line on standard error, and the full disk's run-time error.
TEST_F(WindowsFullDisk, VersionOnAFullDeviceIsOneLineOnStandardErrorAndError101) {
  kit::ProgramRun run = RunAfter(StandardOutputOnAFullDevice, "--version");
  EXPECT_EQ(run.exitCode, 101) << run.err;
  EXPECT_EQ(windows::Lines(run.err), std::vector<std::string>{"quorvex: cannot write to standard output"});
}

// The disk is a file system of this test's own, full, mounted where only
// this run sees it; so that Wine opens the bulletin there, the run has a
// Wine server of its own (Wine keeps its servers' sockets in TMPDIR).
TEST_F(WindowsFullDisk, ABulletinIsMadeAndItsFirstWriteComesUpShort) {
  std::string disk = dir.path() + "/FULL";
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  kit::TempDir servers;
  std::string report = "Z:" + disk + "/REPORT.TXT";
  for (char& c : report) c = c == '/' ? '\\' : c;
  kit::ProgramRun run = RunAfter(
      [&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") != 0) {
          _exit(kCannotSetUp);
        }
        int fill = open((disk + "/FILL").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        char block[4096] = {};
        while (fill >= 0 && write(fill, block, sizeof block) > 0) {}
        if (fill < 0 || setenv("TMPDIR", servers.path().c_str(), 1) != 0) _exit(kCannotSetUp);
      },
      report);
  if (run.exitCode == kCannotSetUp) GTEST_SKIP() << "no permission to mount a file system";
  EXPECT_EQ(run.exitCode, 101) << run.out << run.err;
  std::vector<std::string> lines = windows::Lines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_TRUE(kit::IsRuntimeErrorLine(lines[1] + "\r\n", 101)) << lines[1];
}

}  // namespace
