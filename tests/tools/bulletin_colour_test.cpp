// showbulletin as a filter: terminal colours only on a terminal, unless
// --color says otherwise; NO_COLOR (set and not empty) and TERM=dumb ask for
// none under auto. The page and the picture always show the caller's colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kit/case_name.h"
#include "tests/kit/report_sample.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace {

using Arguments = std::vector<std::string>;

struct ColourCase {
  const char* name;
  Arguments arguments{};
  kit::Environment environment{};  // on top of TERM=xterm and an empty NO_COLOR
  bool onTerminal;                 // standard output is the terminal
  bool coloured;
};

class BulletinColour : public testing::TestWithParam<ColourCase> {};

TEST_P(BulletinColour, EscapesOnlyWhereWanted) {
  const ColourCase& c = GetParam();
  kit::TempDir dir;
  dir.Write("STATES.TXT", kit::SampleReport());
  kit::Start start{.directory = dir.path(), .environment = {{"TERM", "xterm"}, {"NO_COLOR", ""}}, .terminal = true};
  start.environment.insert(start.environment.end(), c.environment.begin(), c.environment.end());
  Arguments arguments = {"-c", std::string("exec \"$0\" \"$@\"") + (c.onTerminal ? " > /dev/tty" : ""),
                         SHOWBULLETIN_BINARY};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  arguments.push_back("STATES.TXT");
  kit::ProgramRun run = kit::RunProgram("/bin/sh", arguments, start);
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const std::string& shown = c.onTerminal ? run.terminal : run.out;
  EXPECT_EQ((c.onTerminal ? run.out : run.terminal), "");
  EXPECT_NE(shown.find("CALLERS LISTED BY LOCATION"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("\x1b[0;93m") != std::string::npos, c.coloured) << shown;  // \ye
  if (!c.coloured) {
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
  }
}

const ColourCase kColourCases[] = {
    {.name = "AutoOnATerminal", .onTerminal = true, .coloured = true},
    {.name = "AutoIntoAPipe", .onTerminal = false, .coloured = false},
    {.name = "AutoWithNoColor", .environment = {{"NO_COLOR", "1"}}, .onTerminal = true, .coloured = false},
    {.name = "AutoOnADumbTerminal", .environment = {{"TERM", "dumb"}}, .onTerminal = true, .coloured = false},
    {.name = "AutoNamedOnATerminal", .arguments = {"--color=auto"}, .onTerminal = true, .coloured = true},
    {.name = "AlwaysIntoAPipe", .arguments = {"--color=always"}, .onTerminal = false, .coloured = true},
    {.name = "AlwaysDespiteNoColor",
     .arguments = {"--color", "always"},
     .environment = {{"NO_COLOR", "1"}, {"TERM", "dumb"}},
     .onTerminal = false,
     .coloured = true},
    {.name = "NeverOnATerminal", .arguments = {"--color=never"}, .onTerminal = true, .coloured = false},
    {.name = "PlainOnATerminal", .arguments = {"--plain"}, .onTerminal = true, .coloured = false},
};

INSTANTIATE_TEST_SUITE_P(Settings, BulletinColour, testing::ValuesIn(kColourCases), kit::CaseName());

class PictureColour : public testing::TestWithParam<const char*> {};

// The page and the picture are the caller's screen: no setting takes its colours away.
TEST_P(PictureColour, SameWhateverTheSetting) {
  kit::TempDir dir;
  dir.Write("STATES.TXT", kit::SampleReport());
  kit::ProgramRun usual = kit::RunProgram(SHOWBULLETIN_BINARY, {GetParam(), "STATES.TXT"}, dir.path());
  kit::ProgramRun never = kit::RunProgram(SHOWBULLETIN_BINARY, {GetParam(), "--color=never", "STATES.TXT"}, dir.path(),
                                          {{"NO_COLOR", "1"}, {"TERM", "dumb"}});
  ASSERT_EQ(usual.exitCode, 0) << usual.err;
  ASSERT_EQ(never.exitCode, 0) << never.err;
  EXPECT_FALSE(usual.out.empty());
  EXPECT_EQ(never.out, usual.out);
}

INSTANTIATE_TEST_SUITE_P(Views, PictureColour, testing::Values("--html", "--png"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param + 2); });

}  // namespace
