// Whole runs started without some of standard input, output and error, as a
// cron job or a service wrapper may start the program: whatever it starts
// with, no console text reaches a BBS file and the run ends as it does with
// all three open.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/kit/case_name.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"

extern char** environ;

namespace {

using namespace bbsimage;

struct ClosedCase {
  const char* name;
  std::vector<int> closed;
  const char* report;  // the argument: a bulletin, or one in a directory that is not there
  bool withoutDevNull = false;
};

const ClosedCase kCases[] = {
    {"Input", {0}, "REPORT.TXT"},
    {"Output", {1}, "REPORT.TXT"},
    {"Error", {2}, "REPORT.TXT"},
    {"All", {0, 1, 2}, "REPORT.TXT"},
    {"InputAtARuntimeError", {0}, "NOWHERE\\REPORT.TXT"},
    {"OutputAtARuntimeError", {1}, "NOWHERE\\REPORT.TXT"},
    {"ErrorAtARuntimeError", {2}, "NOWHERE\\REPORT.TXT"},
    {"AllAtARuntimeError", {0, 1, 2}, "NOWHERE\\REPORT.TXT"},
    // A private mount hides /dev/null from the program.
    {"AllWithoutDevNull", {0, 1, 2}, "REPORT.TXT", true},
    {"AllWithoutDevNullAtARuntimeError", {0, 1, 2}, "NOWHERE\\REPORT.TXT", true},
};

void PrintTo(const ClosedCase& c, std::ostream* out) { *out << c.name; }

constexpr int kCannotMount = 124;

class ClosedDescriptors : public testing::TestWithParam<ClosedCase> {
 protected:
  kit::TempDir dir;
  Bbs bbs;

  void SetUp() override {
    bbs.config = {.nodeNumber = 1, .nodeCount = 1, .dataPath = "DATA\\"};
    bbs.users = MakeUserFile({"Springfield, IL", "Denver,CO", "Toronto, ON"}, Shape::Random);
  }

  kit::ProgramRun Run(const ClosedCase& c, const std::vector<int>& closed) {
    WriteBbs(bbs, dir.path(), dir.path() + "/DATA");
    std::string program = QUORVEX_BINARY;
    std::string argument = c.report;
    kit::Start start{.directory = dir.path(), .closed = closed};
    if (!c.withoutDevNull) return kit::RunProgram(program, {argument}, start);
    return kit::RunInNewSession(
        [&] {
          if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
              mount("tmpfs", "/dev", "tmpfs", 0, "size=16k") != 0) {
            return kCannotMount;
          }
          char* argv[] = {program.data(), argument.data(), nullptr};
          execve(program.c_str(), argv, environ);
          return 127;
        },
        start);
  }
};

TEST_P(ClosedDescriptors, NoConsoleTextReachesABbsFileAndTheRunEndsAsWithAllOpen) {
  const ClosedCase& c = GetParam();
  kit::ProgramRun open = Run(c, {});
  std::vector<uint8_t> report = dir.Exists("REPORT.TXT") ? dir.Read("REPORT.TXT") : std::vector<uint8_t>{};
  ASSERT_EQ(open.exitCode, report.empty() ? 3 : 0) << open.err << open.out;
  if (dir.Exists("REPORT.TXT")) std::remove((dir.path() + "/REPORT.TXT").c_str());

  kit::ProgramRun run = Run(c, c.closed);
  if (run.exitCode == kCannotMount) GTEST_SKIP() << "no permission to mount a file system";

  EXPECT_EQ(run.exitCode, open.exitCode) << run.err << run.out;
  EXPECT_EQ(dir.Read("CONFIG.SL2"), ConfigBytes(bbs.config));
  EXPECT_EQ(dir.Read("DATA/NODES.SL2"), bbs.nodes);
  EXPECT_EQ(dir.Read("DATA/USER.SL2"), UserFileBytes(bbs.users));
  EXPECT_EQ(dir.Exists("REPORT.TXT") ? dir.Read("REPORT.TXT") : std::vector<uint8_t>{}, report);
  auto isClosed = [&](int fd) { return std::find(c.closed.begin(), c.closed.end(), fd) != c.closed.end(); };
  EXPECT_EQ(run.out, isClosed(1) ? "" : open.out);
  EXPECT_EQ(run.err, isClosed(2) ? "" : open.err);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedDescriptors, testing::ValuesIn(kCases), kit::CaseName());

}  // namespace
