// The whole program on the simulated machine: the BBS files stay open while
// the report is created, so a report named after one of them is file
// sharing's violation, run-time error 005, and the file keeps its bytes; a
// user file cut under the walk's last reads, where handles see it, ends the
// run before the report; a DataPath that makes a device of the user file
// names none.
#include "report/driver.h"

#include <string>
#include <vector>

#include "platform/services/errors.h"
#include "tests/kit/case_name.h"
#include "tests/kit/run_program.h"
#include "tests/kit/sim_fixture.h"
#include "tools/bbsimage/user_tree.h"

namespace {

using namespace bbsimage;

struct OpenFileCase {
  const char* name;
  const char* argument;  // from C:\BBS, the current directory
  const char* path;
};

const OpenFileCase kOpenFiles[] = {
    {.name = "Config", .argument = "CONFIG.SL2", .path = "C:\\BBS\\CONFIG.SL2"},
    {.name = "Nodes", .argument = "DATA\\NODES.SL2", .path = "C:\\BBS\\DATA\\NODES.SL2"},
    {.name = "Users", .argument = "DATA\\USER.SL2", .path = "C:\\BBS\\DATA\\USER.SL2"},
};

class ReportOverAnOpenBbsFile : public kit::SimTest, public testing::WithParamInterface<OpenFileCase> {};

TEST_P(ReportOverAnOpenBbsFile, IsRuntimeError5AndTheFileKeepsItsBytes) {
  Bbs bbs;
  bbs.users = MakeUserFile({"Springfield, IL", "Toronto, ON"}, Shape::Balanced);
  InstallBbs(bbs);
  std::optional<sim::Bytes> before = machine().FileBytes(GetParam().path);
  ASSERT_TRUE(before.has_value());

  sim::Outcome out = RunProgram(std::string(" ") + GetParam().argument);

  EXPECT_EQ(out.exitCode, 5) << LogText();
  std::vector<sim::Event> creates = machine().Calls(sim::Call::Create, GetParam().path);
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].result, DosAccessDenied);
  EXPECT_TRUE(kit::IsRuntimeErrorLine(machine().StandardOutput(), 5)) << machine().StandardOutput();
  EXPECT_EQ(machine().FileBytes(GetParam().path), before);
  EXPECT_EQ(machine().OpenHandles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, ReportOverAnOpenBbsFile, testing::ValuesIn(kOpenFiles), kit::CaseName());

constexpr char kUserPath[] = "C:\\BBS\\DATA\\USER.SL2";
constexpr char kReportPath[] = "C:\\BBS\\REPORT.TXT";

// A node cuts USER.SL2 below the last record the walk read, after that
// read: the size asked after the walk shows it where every handle sees the
// file's live size (Linux), and not where each keeps the size it learned (DOS).
struct CutCase {
  const char* name;
  bool liveSizes;
  int exitCode;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class UserFileCutAfterTheWalk : public kit::SimTest, public testing::WithParamInterface<CutCase> {};

TEST_P(UserFileCutAfterTheWalk, EndsTheRunAsAShortReadWhereTheCutIsSeen) {
  Bbs bbs;
  bbs.users = MakeUserFile({"Springfield, IL", "Toronto, ON", "Denver, CO"}, Shape::RightList);
  InstallBbs(bbs);
  machine().SetHandleSizesLive(GetParam().liveSizes);
  Bytes bytes = UserFileBytes(bbs.users);
  Bytes cut(bytes.begin(), bytes.begin() + bbs.users.dataOffset + kUserRecordSize);
  // Seeks 1 and 2 go with the headers' reads, 3 to 5 ask the size as the walk
  // starts, 6 to 8 go with the records' reads; 9 to 11 ask the size after it.
  machine().OnCall(sim::Call::Seek, kUserPath, 9, [&] { machine().AddFile(kUserPath, cut); });

  sim::Outcome out = RunProgram(" REPORT.TXT");

  EXPECT_EQ(out.exitCode, GetParam().exitCode) << LogText();
  EXPECT_EQ(machine().FileBytes(kReportPath).has_value(), GetParam().exitCode == 0);
  if (GetParam().exitCode != 0) {
    EXPECT_EQ(machine().ConsoleLines().back(), std::string("READ Error 100 on file ") + kUserPath);
  }
  EXPECT_EQ(machine().OpenHandles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, UserFileCutAfterTheWalk,
                         testing::Values(CutCase{"LiveSizes", true, 2}, CutCase{"SizesKept", false, 0}),
                         kit::CaseName());

// The open of a device is undone: no byte is read from it.
class DeviceAsDataPath : public kit::SimTest {};

TEST_F(DeviceAsDataPath, NamesNoUserFile) {
  Bbs bbs;
  bbs.config.dataPath = "CON.";
  machine().SetCurrentDirectory("C:\\BBS\\");
  machine().AddFile("C:\\BBS\\CONFIG.SL2", ConfigBytes(bbs.config));
  machine().AddFile("C:\\BBS\\NODES.SL2", bbs.nodes);

  sim::Outcome out = RunProgram(" REPORT.TXT");

  EXPECT_EQ(out.exitCode, 0) << LogText();
  EXPECT_EQ(machine().ConsoleLines().back(), "Could not open CONFIG File");
  std::vector<sim::Event> checks = machine().Calls(sim::Call::DeviceInfo, "C:\\BBS\\CON.USER.SL2");
  ASSERT_EQ(checks.size(), 1u) << LogText();
  EXPECT_TRUE(checks[0].device);
  EXPECT_TRUE(machine().Calls(sim::Call::Read, "C:\\BBS\\CON.USER.SL2").empty());
  EXPECT_FALSE(machine().FileBytes(kReportPath).has_value());
  EXPECT_EQ(machine().OpenHandles(), 0);
}

}  // namespace
