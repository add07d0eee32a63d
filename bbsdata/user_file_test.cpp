// USER.SL2 on the simulated machine: records of a size the program does not
// hold are refused before any of them is read.
#include <string>

#include "tests/kit/case_name.h"
#include "tests/kit/sim_fixture.h"

namespace {

using namespace bbsimage;
using sim::Call;

constexpr char kUserPath[] = "C:\\BBS\\DATA\\USER.SL2";

struct SizeCase {
  const char* name;
  uint16_t recordSize;
  bool headerLockedElsewhere = false;
  uint16_t shownSize;
};

const SizeCase kSizes[] = {
    {.name = "SmallerRecords", .recordSize = 128, .shownSize = 128},
    {.name = "LargerRecords", .recordSize = 512, .shownSize = 512},
    // The LOCK Error line, then no header to take a size from.
    {.name = "HeaderNeverUnlockedByAnotherNode", .recordSize = 256, .headerLockedElsewhere = true, .shownSize = 0},
};

class RecordSizeTest : public kit::SimTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(RecordSizeTest, OtherThan256IsRefused) {
  const SizeCase& c = GetParam();
  Bbs bbs;
  bbs.config.nodeCount = 2;  // region locks are used
  bbs.users = MakeUserFile({"Springfield, IL", "Texas"}, Shape::Balanced);
  bbs.users.recordSize = c.recordSize;
  InstallBbs(bbs);
  if (c.headerLockedElsewhere) machine().LockElsewhere(kUserPath, 0, 12);
  sim::Outcome out = RunProgram(" REPORT.TXT");
  EXPECT_EQ(out.exitCode, 2) << LogText();
  EXPECT_EQ(machine().ConsoleLines().back(),
            "Record size " + std::to_string(c.shownSize) + " is not 256 on file " + kUserPath);
  EXPECT_EQ(machine().Calls(Call::Read, kUserPath).size(), c.headerLockedElsewhere ? 0u : 1u);  // the header alone
  EXPECT_FALSE(machine().FileBytes("C:\\BBS\\REPORT.TXT").has_value());
  EXPECT_EQ(machine().LocksHeld(), 0);
  EXPECT_FALSE(machine().Calls(Call::Close, kUserPath).empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecordSizeTest, testing::ValuesIn(kSizes), kit::CaseName());

}  // namespace
