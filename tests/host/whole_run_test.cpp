// Whole runs of the quorvex binary over the whole-run scenario table
// (tests/kit/whole_run_scenarios.h): exit code, console line, report, and
// every file as the scenario has it afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/kit/case_name.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/whole_run_scenarios.h"

namespace {

namespace fs = std::filesystem;

class WholeRunTest : public ::testing::TestWithParam<kit::RunScenario> {};

TEST_P(WholeRunTest, Runs) {
  kit::TempDir dir;
  kit::LaidOut laid = kit::LayOut(GetParam(), dir);
  const kit::RunLayout& setup = laid.setup;
  const kit::RunExpected& expected = laid.expected;

  kit::ProgramRun run = kit::RunProgram(QUORVEX_BINARY, setup.arguments, dir.path(), setup.environment);

  EXPECT_EQ(run.exitCode, expected.exitCode) << run.err << run.out;
  if (!expected.line.empty()) {
    std::vector<std::string> lines = kit::Lines(run.err);
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected.line), lines.end()) << run.err;
  }
  EXPECT_EQ(dir.Exists("REPORT.TXT"), expected.report);
  for (const auto& [path, bytes] : laid.unchanged) {
    if (expected.files.count(path) == 0) {
      EXPECT_EQ(dir.Read(path), bytes) << path << " changed";
    }
  }
  for (const auto& [path, bytes] : expected.files) EXPECT_EQ(dir.Read(path), bytes) << path;
  if (setup.userFileLength != 0) {
    EXPECT_EQ(fs::file_size(fs::path(dir.path()) / (setup.dataAt + "USER.SL2")), setup.userFileLength);
  }
  if (expected.files.empty() && setup.writeNodes && expected.exitCode != 0) {
    EXPECT_EQ(dir.Read(setup.dataAt + "NODES.SL2"), setup.bbs.nodes) << "NODES.SL2 changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, WholeRunTest, ::testing::ValuesIn(kit::WholeRunScenarios()), kit::CaseName());

}  // namespace
