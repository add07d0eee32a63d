// Whole runs whose report argument names one of the BBS files the program has
// open: the create is file sharing's violation (run-time error 005) and the
// BBS files keep their bytes; a copy of a BBS file is just a file, and is
// replaced. The other names that reach a file are the service contract's
// cases and the Linux backend's; which files are open then, the driver's.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/kit/case_name.h"
#include "tests/kit/run_program.h"
#include "tests/kit/small_bbs.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"

namespace {

using namespace bbsimage;

// The program starts in ROOT/BBS, which holds CONFIG.SL2, with DATA\ beside it.
struct OverCase {
  const char* name;
  const char* argument;
  int exitCode = 5;
  bool afterHostRoot = false;  // argument follows ROOT, spelt with backslashes
};

const OverCase kCases[] = {
    {.name = "Config", .argument = "CONFIG.SL2"},
    {.name = "UsersByTheHostPath", .argument = "\\BBS\\DATA\\USER.SL2", .afterHostRoot = true},
    {.name = "ACopyOfTheConfigIsReplaced", .argument = "BLT\\COPY.SL2", .exitCode = 0},
};

void PrintTo(const OverCase& c, std::ostream* out) { *out << c.name; }

class ReportOverBbsFile : public testing::TestWithParam<OverCase> {};

TEST_P(ReportOverBbsFile, IsRefusedWithError5AndTheFilesKeepTheirBytes) {
  const OverCase& c = GetParam();
  kit::TempDir root;
  Bbs bbs = kit::WriteSmallBbs(root);
  root.Write("BBS/BLT/COPY.SL2", ConfigBytes(bbs.config));
  std::string bbsDir = root.path() + "/BBS";

  std::string argument = c.argument;
  if (c.afterHostRoot) argument = std::regex_replace(root.path(), std::regex("/"), "\\") + argument;
  kit::ProgramRun run = kit::RunProgram(QUORVEX_BINARY, {argument}, bbsDir, {{"QUORVEX_DRIVE_C", root.path()}});

  EXPECT_EQ(run.exitCode, c.exitCode) << run.err << run.out;
  kit::ExpectSmallBbsKept(root, bbs);
  if (c.exitCode == 0) {
    EXPECT_EQ(run.out, "");
    std::vector<uint8_t> copy = root.Read("BBS/BLT/COPY.SL2");
    std::string end = "\\no\r\n\r\n\r\n";
    ASSERT_GE(copy.size(), end.size());
    EXPECT_EQ(std::string(copy.end() - long(end.size()), copy.end()), end) << "the bulletin replaces the copy";
  } else {
    EXPECT_TRUE(kit::IsRuntimeErrorLine(run.out, 5)) << run.out;
    EXPECT_EQ(run.err, "QUORVEX v3.1 is now working on your \"User.SL2\" file\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Names, ReportOverBbsFile, testing::ValuesIn(kCases), kit::CaseName());

}  // namespace
