// Whole runs of the Windows build whose report argument names one of the BBS
// files it has open, by any spelling Windows takes for it: the create is
// file sharing's violation (run-time error 005) and every BBS file keeps its
// bytes; a copy of a BBS file is just a file, and is replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/kit/case_name.h"
#include "tests/kit/run_program.h"
#include "tests/kit/small_bbs.h"
#include "tests/kit/temp_dir.h"
#include "tests/windows/windows_build.h"
#include "tools/bbsimage/bbs_image.h"

namespace {

using namespace bbsimage;

// The program starts in ROOT\BBS, which holds CONFIG.SL2, with DATA\ beside it.
struct OverCase {
  const char* name;
  const char* argument;
  int exitCode = 5;
  bool afterRoot = false;  // argument follows Z: and ROOT, spelt with backslashes
};

const OverCase kCases[] = {
    {.name = "Config", .argument = "CONFIG.SL2"},
    {.name = "ConfigInLowerCase", .argument = "config.sl2"},
    {.name = "ConfigWithATrailingDot", .argument = "Config.Sl2."},
    {.name = "ConfigFromTheParent", .argument = "..\\BBS\\CONFIG.SL2"},
    {.name = "UsersWithDotsAfterTheirNames", .argument = "DATA.\\USER.SL2.."},
    {.name = "UsersThroughADirectoryAndBack", .argument = "data\\..\\DATA\\user.sl2"},
    {.name = "NodesWithSlashes", .argument = "DATA/NODES.SL2"},
    {.name = "UsersByTheWholePath", .argument = "\\BBS\\DATA\\USER.SL2", .afterRoot = true},
    {.name = "ACopyOfTheConfigIsReplaced", .argument = "BLT\\COPY.SL2", .exitCode = 0},
};

void PrintTo(const OverCase& c, std::ostream* out) { *out << c.name; }

class WindowsReportOverBbsFile : public testing::TestWithParam<OverCase> {};

TEST_P(WindowsReportOverBbsFile, IsRefusedWithError5AndTheFilesKeepTheirBytes) {
  const OverCase& c = GetParam();
  kit::TempDir root;
  Bbs bbs = kit::WriteSmallBbs(root);
  root.Write("BBS/BLT/COPY.SL2", ConfigBytes(bbs.config));

  std::string argument = c.argument;
  if (c.afterRoot) {
    std::string windowsRoot = "Z:" + root.path();
    std::replace(windowsRoot.begin(), windowsRoot.end(), '/', '\\');
    argument = windowsRoot + argument;
  }
  kit::ProgramRun run =
      windows::Run(windows::BuildFile("quorvex.exe"), {argument}, {.directory = root.path() + "/BBS"});

  EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
  kit::ExpectSmallBbsKept(root, bbs);
  std::vector<uint8_t> copy = root.Read("BBS/BLT/COPY.SL2");
  if (c.exitCode == 0) {
    std::string end = "\\no\r\n\r\n\r\n";
    ASSERT_GE(copy.size(), end.size());
    EXPECT_EQ(std::string(copy.end() - long(end.size()), copy.end()), end) << "the bulletin replaces the copy";
  } else {
    EXPECT_EQ(copy, ConfigBytes(bbs.config));
    std::vector<std::string> lines = windows::Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0], "QUORVEX v3.1 is now working on your \"User.SL2\" file");
    EXPECT_TRUE(kit::IsRuntimeErrorLine(lines[1] + "\r\n", 5)) << lines[1];
  }
}

INSTANTIATE_TEST_SUITE_P(Names, WindowsReportOverBbsFile, testing::ValuesIn(kCases), kit::CaseName());

}  // namespace
