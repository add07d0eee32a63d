// The manual pages: man(7) that both mandoc and groff read without a single
// warning, with the sections a user looks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kit/case_name.h"
#include "tests/kit/program_on_path.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tests/packaging/install_tree.h"

namespace {

struct Page {
  const char* name;
  std::vector<std::string> mentions;  // sections and the words that must be in them
};

class ManualPage : public testing::TestWithParam<Page> {};

TEST_P(ManualPage, LintsCleanAndCoversUsage) {
  kit::TempDir dir;
  const std::string page = QUORVEX_BUILD_DIR "/man/" + std::string(GetParam().name) + ".1";

  kit::ProgramRun mandoc = kit::RunProgram(kit::ProgramOnPath("mandoc", "mandoc"), {"-T", "lint", page}, dir.path());
  EXPECT_EQ(mandoc.exitCode, 0) << mandoc.out << mandoc.err;
  EXPECT_EQ(mandoc.out + mandoc.err, "");

  kit::ProgramRun groff = kit::RunProgram(kit::ProgramOnPath("man", "man-db"), {"--warnings", "-l", page}, dir.path(),
                                          {{"MANWIDTH", "80"}, {"MAN_KEEP_FORMATTING", ""}, {"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(groff.exitCode, 0) << groff.err;
  EXPECT_EQ(groff.err, "");

  std::string text = kit::ReadFile(page);
  EXPECT_NE(text.find("\"QUORVEX " QUORVEX_VERSION "\""), std::string::npos) << "no version in .TH";
  for (const std::string& mention : GetParam().mentions) {
    EXPECT_NE(text.find(mention), std::string::npos) << mention;
  }
}

const Page kPages[] = {
    {"quorvex",
     {".SH SYNOPSIS", ".SH ENVIRONMENT", ".B RARAR", ".BI QUORVEX_DRIVE_ X", ".SH FILES", "QUORVEX.COM",
      ".SH EXIT STATUS", ".B 203", ".B 255", ".SH EXAMPLES"}},
    {"makebbs",
     {".SH SYNOPSIS", ".SH OPTIONS", "\\-\\-shape=", ".SH ENVIRONMENT", "QUORVEX_DRIVE_", ".SH EXIT STATUS",
      ".SH EXAMPLES"}},
    {"showbulletin", {".SH SYNOPSIS", ".B \\-\\-html", ".B \\-\\-png", ".SH EXIT STATUS", ".SH EXAMPLES"}},
};

INSTANTIATE_TEST_SUITE_P(Pages, ManualPage, testing::ValuesIn(kPages), kit::CaseName());

}  // namespace
