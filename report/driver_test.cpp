// The whole program on the simulated machine: the BBS files stay open while
// the report is created, so a report named after one of them is file
// sharing's violation, run-time error 005, and the file keeps its bytes.
#include "report/driver.h"

#include <string>
#include <vector>

#include "platform/services/errors.h"
#include "tests/kit/case_name.h"
#include "tests/kit/run_program.h"
#include "tests/kit/sim_fixture.h"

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

}  // namespace
