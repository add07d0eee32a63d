// The manual pages: man(7) that both mandoc and groff read without a single
// warning, with the sections a user looks for; and every place a run-time
// error can name explained to the operator.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/error_sites.h"
#include "tests/kit/case_name.h"
#include "tests/kit/program_on_path.h"
#include "tests/kit/run_program.h"
#include "tests/kit/source_tree.h"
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
    {.name = "quorvex",
     .mentions = {".SH SYNOPSIS", ".SH OPTIONS", ".B \\-\\-version", ".SH ENVIRONMENT", ".B RARAR",
                  ".BI QUORVEX_DRIVE_ X", ".SH FILES", "QUORVEX.COM", ".SH EXIT STATUS", ".B 203", ".B 255",
                  ".SH DIAGNOSTICS", "\"Could not open CONFIG File\"", ".SH EXAMPLES"}},
    {.name = "makebbs",
     .mentions = {".SH SYNOPSIS", ".SH OPTIONS", "\\-\\-shape=", ".B \\-\\-force", ".SH ENVIRONMENT", "QUORVEX_DRIVE_",
                  ".SH EXIT STATUS", ".SH EXAMPLES"}},
    {.name = "showbulletin",
     .mentions = {".SH SYNOPSIS", ".B \\-\\-html", ".B \\-\\-png", ".BI \\-\\-color= WHEN",
                  "\\-\\-output=", ".B NO_COLOR", ".SH EXIT STATUS", ".SH EXAMPLES"}},
};

INSTANTIATE_TEST_SUITE_P(Pages, ManualPage, testing::ValuesIn(kPages), kit::CaseName());

struct Place {
  const char* name;
  uint32_t site;
};

const Place kPlaces[] = {
#define QUORVEX_PLACE(name, segment, offset) {#name, Site##name},
    QUORVEX_ERROR_SITES(QUORVEX_PLACE)
#undef QUORVEX_PLACE
};

class RunTimeErrorPlace : public testing::TestWithParam<Place> {};

// "Runtime error NNN at SSSS:OOOO." names a place of the program's own; the
// operator finds each one in quorvex(1), to which the README points.
TEST_P(RunTimeErrorPlace, IsExplained) {
  char code[10];
  std::snprintf(code, sizeof code, "%04X:%04X", unsigned(GetParam().site >> 16), unsigned(GetParam().site & 0xFFFF));
  EXPECT_NE(kit::ReadFile(QUORVEX_BUILD_DIR "/man/quorvex.1").find(code), std::string::npos) << code;
}

INSTANTIATE_TEST_SUITE_P(Places, RunTimeErrorPlace, testing::ValuesIn(kPlaces), kit::CaseName());

}  // namespace
