// Whole runs started without some of standard input, output and error, as a
// cron job or a service wrapper may start the program, or with standard
// output or error on something that cannot be written: whatever it starts
// with, no console text reaches a BBS file and the run ends as it does with
// all three open.
#include <fcntl.h>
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
#include "tools/bbsimage/bbs_writer.h"
#include "tools/bbsimage/user_tree.h"

extern char** environ;

namespace {

using namespace bbsimage;

// What each of the case's descriptors is at the start.
enum class Given { Closed, ReadOnlyFile, Directory };

struct ClosedCase {
  const char* name;
  std::vector<int> closed;
  const char* report;  // the argument: a bulletin, or one in a directory that is not there
  bool withoutDevNull = false;
  Given given = Given::Closed;
};

const ClosedCase kCases[] = {
    {.name = "Input", .closed = {0}, .report = "REPORT.TXT"},
    {.name = "Output", .closed = {1}, .report = "REPORT.TXT"},
    {.name = "Error", .closed = {2}, .report = "REPORT.TXT"},
    {.name = "All", .closed = {0, 1, 2}, .report = "REPORT.TXT"},
    {.name = "InputAtARuntimeError", .closed = {0}, .report = "NOWHERE\\REPORT.TXT"},
    {.name = "OutputAtARuntimeError", .closed = {1}, .report = "NOWHERE\\REPORT.TXT"},
    {.name = "ErrorAtARuntimeError", .closed = {2}, .report = "NOWHERE\\REPORT.TXT"},
    {.name = "AllAtARuntimeError", .closed = {0, 1, 2}, .report = "NOWHERE\\REPORT.TXT"},
    // A private mount hides /dev/null from the program.
    {.name = "AllWithoutDevNull", .closed = {0, 1, 2}, .report = "REPORT.TXT", .withoutDevNull = true},
    {.name = "AllWithoutDevNullAtARuntimeError",
     .closed = {0, 1, 2},
     .report = "NOWHERE\\REPORT.TXT",
     .withoutDevNull = true},
    // Writes there would fail as on a closed descriptor.
    {.name = "ErrorReadOnly", .closed = {2}, .report = "REPORT.TXT", .given = Given::ReadOnlyFile},
    {.name = "ErrorADirectory", .closed = {2}, .report = "REPORT.TXT", .given = Given::Directory},
    {.name = "OutputAndErrorReadOnlyAtARuntimeError",
     .closed = {1, 2},
     .report = "NOWHERE\\REPORT.TXT",
     .given = Given::ReadOnlyFile},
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

  // The run with each of descriptors closed, or on what the case gives.
  kit::ProgramRun Run(const ClosedCase& c, const std::vector<int>& descriptors) {
    WriteBbs(bbs, dir.path(), dir.path() + "/DATA");
    std::string program = QUORVEX_BINARY;
    std::string argument = c.report;
    std::string readOnly = dir.Write("HELD.TXT", "held");
    bool closes = c.given == Given::Closed;
    kit::Start start{.directory = dir.path(), .closed = closes ? descriptors : std::vector<int>{}};
    if (closes && !c.withoutDevNull) return kit::RunProgram(program, {argument}, start);
    return kit::RunInNewSession(
        [&] {
          for (int fd : closes ? std::vector<int>{} : descriptors) {
            int object =
                c.given == Given::Directory ? open(".", O_RDONLY | O_DIRECTORY) : open(readOnly.c_str(), O_RDONLY);
            if (object < 0 || dup2(object, fd) < 0) return 126;
          }
          if (c.withoutDevNull &&
              (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
               mount("tmpfs", "/dev", "tmpfs", 0, "size=16k") != 0)) {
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
  // The run with all three open hides /dev/null too: where the host refuses that, nothing here can be tried.
  if (open.exitCode == kCannotMount) GTEST_SKIP() << "no permission to mount a file system";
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
