// quorvex.exe answers --help and --version as the Linux program does: alone,
// before it opens any file, with exit code 0.
#include <gtest/gtest.h>

#include <string>

#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tests/windows/windows_build.h"

namespace {

TEST(WindowsCommandLine, VersionIsTheLinuxProgramsVersion) {
  kit::TempDir dir;
  kit::ProgramRun linux = kit::RunProgram(QUORVEX_BINARY, {"--version"}, dir.path());
  kit::ProgramRun windows = windows::Run(windows::BuildFile("quorvex.exe"), {"--version"}, {.directory = dir.path()});
  EXPECT_EQ(windows.exitCode, 0);
  EXPECT_EQ(windows::Lines(windows.out), kit::Lines(linux.out));
}

TEST(WindowsCommandLine, HelpGivesTheUsageAndOpensNothing) {
  kit::TempDir dir;
  kit::ProgramRun run = windows::Run(windows::BuildFile("quorvex.exe"), {"--help"}, {.directory = dir.path()});
  EXPECT_EQ(run.exitCode, 0);
  std::vector<std::string> lines = windows::Lines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "usage: quorvex REPORTFILE");
  EXPECT_TRUE(dir.Snapshot().empty()) << "it made a file";
}

// With anything after it, --help is the report's name, as on Linux.
TEST(WindowsCommandLine, HelpWithMoreIsTheDosProgramsCommandLine) {
  kit::TempDir dir;
  kit::ProgramRun run = windows::Run(windows::BuildFile("quorvex.exe"), {"--help", "more"}, {.directory = dir.path()});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(windows::Lines(run.out), std::vector<std::string>{"Could not open CONFIG File"});
}

}  // namespace
