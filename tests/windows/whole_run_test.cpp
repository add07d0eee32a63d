// The whole-run scenario table (tests/kit/whole_run_scenarios.h) through the
// Windows build under Wine and the Linux build, side by side on the same
// files: every file each leaves (the bulletin, NODES.SL2, all the rest) is
// byte for byte the other's, and so are the exit code and the console
// lines. The Linux build shows those on standard error and its run-time
// error line on standard output; the Windows build, without a console,
// shows both on standard output, in the same order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "tests/kit/case_name.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/whole_run_scenarios.h"
#include "tests/windows/windows_build.h"

namespace {

namespace fs = std::filesystem;

// Every regular file below root, by its path from there; a long user file
// by its size alone.
std::map<std::string, std::string> FilesUnder(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string name = fs::relative(entry.path(), root).string();
    if (entry.file_size() > (uint64_t(1) << 24)) {
      files[name] = "size " + std::to_string(entry.file_size());
    } else {
      files[name] = kit::ReadFile(entry.path().string());
    }
  }
  return files;
}

class WindowsWholeRun : public testing::TestWithParam<kit::RunScenario> {};

TEST_P(WindowsWholeRun, MatchesTheLinuxRun) {
  kit::TempDir linuxDir;
  kit::TempDir windowsDir;
  kit::LaidOut laid = kit::LayOut(GetParam(), linuxDir);
  kit::LayOut(GetParam(), windowsDir);
  const kit::RunLayout& setup = laid.setup;

  // Both at once: each spends a second in its pause after the working line.
  auto onWindows = windows::Start(windows::BuildFile("quorvex.exe"), setup.arguments,
                                  {.directory = windowsDir.path(), .environment = setup.environment});
  kit::ProgramRun linux = kit::RunProgram(QUORVEX_BINARY, setup.arguments, linuxDir.path(), setup.environment);
  onWindows->CloseInput();
  kit::ProgramRun windows = onWindows->Wait();

  EXPECT_EQ(linux.exitCode, laid.expected.exitCode) << linux.err;
  EXPECT_EQ(windows.exitCode, linux.exitCode) << windows.out << windows.err;
  std::vector<std::string> console = kit::Lines(linux.err);
  for (const std::string& line : kit::Lines(linux.out)) console.push_back(line);
  EXPECT_EQ(windows::Lines(windows.out), console);
  EXPECT_EQ(windows.err, "");
  EXPECT_EQ(FilesUnder(windowsDir.path()), FilesUnder(linuxDir.path()));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, WindowsWholeRun, testing::ValuesIn(kit::WholeRunScenarios()), kit::CaseName());

}  // namespace
