// Whole runs in which a node cuts USER.SL2 shorter just after the program
// has looked at its size. A mapped page past the new end shows zeros, not an
// end, so a read there takes a record of zeros; the program must still end
// with the short read's READ Error 100, as a read would that came up short,
// and write no bulletin. The first look is the open's (the walk's first size
// check then sees the cut); the second is that check itself, after which
// nothing looks again until the walk is done.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/kit/case_name.h"
#include "tests/kit/io_shim.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/bbsimage/bbs_writer.h"
#include "tools/bbsimage/user_tree.h"

namespace {

using namespace bbsimage;

constexpr int32_t kRecords = 100;  // 26,624 bytes with the header: its last page starts at 24,576

// Record 100, the last, is the left child of the root; the others hang from
// the root as a right list, so the walk reads on after the last record.
UserFile Users() {
  UserFile users = MakeUserFile(std::vector<std::string>(kRecords, "Denver, CO"), Shape::Unlinked);
  users.root = 1;
  users.Link(1, kRecords, 2);
  for (int32_t n = 2; n < kRecords - 1; ++n) users.Link(n, 0, n + 1);
  return users;
}

// The BBS of these runs: the user file above, in DATA below dir.
void WriteCutBbs(const kit::TempDir& dir) {
  Bbs bbs;
  bbs.config = {.nodeNumber = 1, .nodeCount = 1, .dataPath = "DATA\\"};
  bbs.users = Users();
  ASSERT_EQ(UserFileBytes(bbs.users).size(), 26624u);
  WriteBbs(bbs, dir.path(), dir.path() + "/DATA");
}

struct CutCase {
  const char* name;
  long afterFstat;  // the program's fstat of USER.SL2 that the cut follows
  long length;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

const CutCase kCuts[] = {
    {"ARecordShortAfterTheOpen", 1, 26368},
    {"InsideARecordAfterTheOpen", 1, 25000},
    {"AtThePageAfterTheOpen", 1, 24576},
    {"ARecordShortAfterTheWalksSizeCheck", 2, 26368},
    {"InsideARecordAfterTheWalksSizeCheck", 2, 25000},
    {"AtThePageAfterTheWalksSizeCheck", 2, 24576},
};

class UserFileCut : public testing::TestWithParam<CutCase> {};

TEST_P(UserFileCut, EndsWithTheShortReadsErrorAndNoBulletin) {
  const CutCase& c = GetParam();
  kit::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(WriteCutBbs(dir));
  std::string userFile = dir.path() + "/DATA/USER.SL2";
  kit::IoShim shim;
  shim.Sleepless();
  shim.CutAfter("fstat", c.afterFstat, c.length, "DATA/USER.SL2");

  kit::ProgramRun run =
      kit::RunProgram(QUORVEX_BINARY, {"REPORT.TXT"}, {.directory = dir.path(), .environment = shim.environment()});

  kit::ShimReport report = shim.Report();
  ASSERT_TRUE(report.cut);
  EXPECT_EQ(run.exitCode, 2) << run.err << run.out;
  EXPECT_EQ(run.err, "READ Error 100 on file DATA\\USER.SL2\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(dir.Exists("REPORT.TXT"));
  EXPECT_EQ(report.WritesTo(userFile), 0);
}

INSTANTIATE_TEST_SUITE_P(Cuts, UserFileCut, testing::ValuesIn(kCuts), kit::CaseName());

// A SIGBUS that another process sends (kill) before the cut, while the walk
// waits at its size check: it does what it did before the program started
// (a program started with it ignored goes on, one left with the default
// ends), and where the program goes on, the cut still ends the run with the
// short read's error rather than the signal.
struct SentCase {
  const char* name;
  bool ignoredBefore;  // the program starts with SIGBUS ignored, as a parent may leave it
  int exitCode;
};

void PrintTo(const SentCase& c, std::ostream* out) { *out << c.name; }

class SentSigbus : public testing::TestWithParam<SentCase> {};

TEST_P(SentSigbus, DoesWhatItDidBeforeAndLeavesTheCutToEndTheRun) {
  const SentCase& c = GetParam();
  kit::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(WriteCutBbs(dir));
  kit::IoShim shim;
  shim.Sleepless();
  shim.HoldAt("fstat", 2, "DATA/USER.SL2");
  shim.CutAfter("fstat", 2, 24576, "DATA/USER.SL2");

  // The shell execs the program, which keeps the shell's pid and the ignored
  // signal. A sanitizer's build must leave SIGBUS as it finds it.
  std::string ignore = c.ignoredBefore ? "trap '' BUS; " : "";
  kit::Environment environment = shim.environment();
  for (auto& [name, value] : environment) {
    if (name == "ASAN_OPTIONS") value += ":handle_sigbus=0";
  }
  kit::Child child("/bin/sh", {"-c", ignore + "exec \"$0\" REPORT.TXT", QUORVEX_BINARY},
                   {.directory = dir.path(), .environment = environment, .timeoutSeconds = 60});
  ASSERT_TRUE(shim.WaitHeld()) << "the walk never made its size check";
  ASSERT_EQ(kill(child.pid(), SIGBUS), 0);
  shim.LetGo();
  kit::ProgramRun run = child.Wait();

  EXPECT_EQ(run.exitCode, c.exitCode) << run.err << run.out;
  if (c.exitCode == 2) {
    EXPECT_EQ(run.err, "READ Error 100 on file DATA\\USER.SL2\n");
  }
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(dir.Exists("REPORT.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Signals, SentSigbus,
                         testing::Values(SentCase{"IgnoredBefore", true, 2}, SentCase{"DefaultBefore", false, -SIGBUS}),
                         kit::CaseName());

}  // namespace
