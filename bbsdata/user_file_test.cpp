// USER.SL2 on the simulated machine: records of a size the program does not
// hold are refused before any of them is read.
#include <string>

#include "tests/kit/sim_fixture.h"

namespace {

using namespace bbsimage;

constexpr char kUserPath[] = "C:\\BBS\\DATA\\USER.SL2";

class UserFileTest : public kit::SimTest {};

TEST_F(UserFileTest, RecordSizeOtherThan256IsRefused) {
  struct {
    const char* name;
    uint16_t recordSize;
    bool headerLockedElsewhere;
    uint16_t shownSize;
  } cases[] = {
      {"smaller records", 128, false, 128},
      {"larger records", 512, false, 512},
      // The LOCK Error line, then no header to take a size from.
      {"header never unlocked by another node", 256, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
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
    EXPECT_EQ(machine().Calls("read", kUserPath).size(), c.headerLockedElsewhere ? 0u : 1u);  // the header alone
    EXPECT_FALSE(machine().FileBytes("C:\\BBS\\REPORT.TXT").has_value());
    EXPECT_EQ(machine().LocksHeld(), 0);
    EXPECT_FALSE(machine().Calls("close", kUserPath).empty());
  }
}

}  // namespace
