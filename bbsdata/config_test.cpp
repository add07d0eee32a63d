// Finding and loading CONFIG.SL2 on the simulated machine, where attributes,
// open modes and the order of the calls can be seen.
#include <string>

#include "tests/kit/case_name.h"
#include "tests/kit/sim_fixture.h"
#include "tools/bbsimage/user_tree.h"

namespace {

using namespace bbsimage;
using sim::Call;

constexpr char kConfigPath[] = "C:\\BBS\\CONFIG.SL2";

class ConfigTest : public kit::SimTest {};

TEST_F(ConfigTest, FilesAreSoughtWithMask21hAndOpenedReadWriteDenyNone) {
  InstallBbs();
  sim::Outcome out = RunProgram(" REPORT.TXT");
  EXPECT_EQ(out.exitCode, 0) << LogText();
  auto finds = machine().Calls(Call::FindFirst);
  ASSERT_EQ(finds.size(), 1u);
  EXPECT_EQ(finds[0].path, kConfigPath);
  EXPECT_EQ(finds[0].mask, 0x21);
  EXPECT_TRUE(machine().Calls(Call::Env).empty());  // found here: RARAR is not looked at
  for (const char* path : {kConfigPath, "C:\\BBS\\DATA\\NODES.SL2", "C:\\BBS\\DATA\\USER.SL2"}) {
    auto opens = machine().Calls(Call::Open, path);
    ASSERT_FALSE(opens.empty()) << path;
    EXPECT_EQ(opens[0].mode, 0x42) << path;
  }
}

TEST_F(ConfigTest, HiddenConfigFileIsNotFound) {
  InstallBbs();
  machine().AddFile(kConfigPath, ConfigBytes({}), 0x02);
  sim::Outcome out = RunProgram(" REPORT.TXT");
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(machine().ConsoleLines().back(), "Could not open CONFIG File");
  // RARAR is not set: the second search looks in the current directory again.
  EXPECT_EQ(machine().Calls(Call::FindFirst, kConfigPath).size(), 2u);
  EXPECT_TRUE(machine().Calls(Call::Open, kConfigPath).empty());
}

TEST_F(ConfigTest, RararNamingADriveSearchesThatDrive) {
  machine().AddDirectory("D:\\");
  machine().SetCurrentDirectory("C:\\");
  machine().SetEnvironment("RARAR", "D:");
  Bbs bbs;
  kit::InstallBbs(machine(), bbs, "D:");
  sim::Outcome out = RunProgram(" REPORT.TXT");
  EXPECT_EQ(out.exitCode, 0) << LogText();
  auto finds = machine().Calls(Call::FindFirst);
  ASSERT_EQ(finds.size(), 2u);
  EXPECT_EQ(finds[1].path, "D:\\CONFIG.SL2");
}

struct MismatchCase {
  const char* name;
  Config config;
  bool opened;
};

const MismatchCase kMismatches[] = {
    {.name = "Of6857Bytes", .config = {.size = 6857}, .opened = false},
    {.name = "Version199", .config = {.configVersion = 199}, .opened = true},
};

class ConfigMismatchTest : public kit::SimTest, public testing::WithParamInterface<MismatchCase> {};

// The size test comes before the open; the version test after it, and the
// file is closed again before the program ends.
TEST_P(ConfigMismatchTest, StopsWithTheConfigFileClosed) {
  const MismatchCase& c = GetParam();
  Bbs bbs;
  bbs.config = c.config;
  InstallBbs(bbs);
  sim::Outcome out = RunProgram(" REPORT.TXT");
  EXPECT_EQ(out.exitCode, 1);
  EXPECT_EQ(machine().ConsoleLines().back(), "Version mismatch -- Please run CONFIG program");
  EXPECT_EQ(machine().Calls(Call::Open, kConfigPath).size(), c.opened ? 1u : 0u);
  EXPECT_EQ(machine().Calls(Call::Close, kConfigPath).size(), c.opened ? 1u : 0u);
  EXPECT_TRUE(machine().Calls(Call::Open, "C:\\BBS\\DATA\\NODES.SL2").empty());
}

INSTANTIATE_TEST_SUITE_P(Mismatches, ConfigMismatchTest, testing::ValuesIn(kMismatches), kit::CaseName());

struct NodeCountCase {
  const char* name;
  int16_t nodeCount;
};

const NodeCountCase kNodeCounts[] = {{.name = "Negative", .nodeCount = -1},
                                     {.name = "Zero", .nodeCount = 0},
                                     {.name = "One", .nodeCount = 1},
                                     {.name = "Two", .nodeCount = 2},
                                     {.name = "Three", .nodeCount = 3}};

class NodeCountTest : public kit::SimTest, public testing::WithParamInterface<NodeCountCase> {};

// Multinode, the use of region locks, follows NodeCount > 1.
TEST_P(NodeCountTest, RegionLocksOnlyForMoreThanOneNode) {
  Bbs bbs;
  bbs.config.nodeCount = GetParam().nodeCount;
  bbs.config.nodeNumber = 0;
  bbs.nodes = NodesBytes(1);
  InstallBbs(bbs);
  sim::Outcome out = RunProgram(" REPORT.TXT");
  EXPECT_EQ(out.exitCode, 0) << LogText();
  EXPECT_EQ(machine().Calls(Call::Lock, "C:\\BBS\\DATA\\USER.SL2").empty(), GetParam().nodeCount <= 1);
}

INSTANTIATE_TEST_SUITE_P(NodeCounts, NodeCountTest, testing::ValuesIn(kNodeCounts), kit::CaseName());

struct EndCase {
  const char* name;
  std::string tail;
  void (*change)(Bbs&);
  int exitCode;
};

class ConfigClosedTest : public ConfigTest, public testing::WithParamInterface<EndCase> {};

// The files the configuration opened are closed on every end of the program,
// not only after a report.
TEST_P(ConfigClosedTest, FilesAreClosedHoweverTheRunEnds) {
  Bbs bbs;
  bbs.users = MakeUserFile({"Denver, CO", "Texas"}, Shape::Balanced);
  GetParam().change(bbs);
  InstallBbs(bbs);
  sim::Outcome out = RunProgram(GetParam().tail);
  EXPECT_EQ(out.exitCode, GetParam().exitCode) << LogText();
  EXPECT_EQ(machine().OpenHandles(), 0) << LogText();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ConfigClosedTest,
    testing::Values(EndCase{.name = "Report", .tail = " REPORT.TXT", .change = [](Bbs&) {}, .exitCode = 0},
                    EndCase{.name = "Usage", .tail = "", .change = [](Bbs&) {}, .exitCode = 0},
                    EndCase{.name = "DamagedTree",
                            .tail = " REPORT.TXT",
                            .change = [](Bbs& b) { b.users.Link(1, 0, 1); },
                            .exitCode = 2},
                    EndCase{.name = "OtherRecordSize",
                            .tail = " REPORT.TXT",
                            .change = [](Bbs& b) { b.users.recordSize = 128; },
                            .exitCode = 2},
                    EndCase{.name = "ReportInMissingDirectory",
                            .tail = " C:\\NODIR\\REPORT.TXT",
                            .change = [](Bbs&) {},
                            .exitCode = 3}),
    kit::CaseName());

}  // namespace
