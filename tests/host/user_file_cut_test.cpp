// Whole runs in which a node cuts USER.SL2 shorter just after the program
// has looked at its size. A mapped page past the new end shows zeros, not an
// end, so a read there takes a record of zeros; the program must still end
// with the short read's READ Error 100, as a read would that came up short,
// and write no bulletin. The first look is the open's (the walk's first size
// check then sees the cut); the second is that check itself, after which
// nothing looks again until the walk is done.
#include <gtest/gtest.h>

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
  Bbs bbs;
  bbs.config = {.nodeNumber = 1, .nodeCount = 1, .dataPath = "DATA\\"};
  bbs.users = Users();
  ASSERT_EQ(UserFileBytes(bbs.users).size(), 26624u);
  WriteBbs(bbs, dir.path(), dir.path() + "/DATA");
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

}  // namespace
