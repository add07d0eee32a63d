// makebbs and showbulletin read their options as GNU tools do: a value after
// "=" or as the next argument, --help and --version. (Wrong options are with
// the other refusals, in tool_failures_test.cpp.)
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/kit/case_name.h"
#include "tests/kit/run_program.h"
#include "tests/kit/source_tree.h"
#include "tests/kit/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

std::map<std::string, std::string> MakeBbs(const kit::TempDir& dir, const std::string& name, Arguments arguments) {
  arguments.insert(arguments.end(), {"locations.txt", name});
  kit::ProgramRun run = kit::RunProgram(MAKEBBS_BINARY, arguments, dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return dir.Snapshot(name);
}

struct Spelling {
  const char* name;
  Arguments joined;    // --option=value
  Arguments separate;  // --option value
};

class MakebbsOptionSpelling : public testing::TestWithParam<Spelling> {};

TEST_P(MakebbsOptionSpelling, BothSpellingsWriteTheSameChangedBbs) {
  kit::TempDir dir;
  dir.Write("locations.txt", "Denver,CO\nSpringfield, IL\nTexas\nQuebec\n\nOttawa, ON\n");
  auto plain = MakeBbs(dir, "plain", {});
  auto joined = MakeBbs(dir, "joined", GetParam().joined);
  auto separate = MakeBbs(dir, "separate", GetParam().separate);
  EXPECT_EQ(joined, separate);
  EXPECT_NE(joined, plain);  // the option took effect
}

const Spelling kSpellings[] = {
    {.name = "Shape", .joined = {"--shape=random"}, .separate = {"--shape", "random"}},
    {.name = "Seed", .joined = {"--shape=random", "--seed=9"}, .separate = {"--shape", "random", "--seed", "9"}},
    {.name = "Users", .joined = {"--users=9"}, .separate = {"--users", "9"}},
    {.name = "Nodes", .joined = {"--nodes=3", "--node=2"}, .separate = {"--nodes", "3", "--node", "2"}},
    {.name = "WaitMethod", .joined = {"--wait-method=2"}, .separate = {"--wait-method", "2"}},
    {.name = "DataPath", .joined = {"--data-path=DATA\\"}, .separate = {"--data-path", "DATA\\"}},
};

INSTANTIATE_TEST_SUITE_P(Options, MakebbsOptionSpelling, testing::ValuesIn(kSpellings), kit::CaseName());

TEST(MakebbsOptionSpelling, OptionsMayFollowTheOperands) {
  kit::TempDir dir;
  dir.Write("locations.txt", "Denver,CO\nSpringfield, IL\nTexas\n");
  kit::ProgramRun run =
      kit::RunProgram(MAKEBBS_BINARY, {"locations.txt", "after", "--shape", "right-list"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(dir.Snapshot("after"), MakeBbs(dir, "before", {"--shape=right-list"}));
}

// A data path from the root without a drive is a host path to quorvex, and
// makebbs puts NODES.SL2 and USER.SL2 there, not below DIR.
TEST(MakebbsDataPath, FromTheRootWithoutADriveIsAHostPath) {
  kit::TempDir dir;
  dir.Write("locations.txt", "Denver,CO\n");
  std::string data = dir.MakeDir("DATA");
  std::string dosData;
  for (char c : data + "/") dosData += c == '/' ? '\\' : c;
  kit::ProgramRun run = kit::RunProgram(MAKEBBS_BINARY, {"--data-path=" + dosData, "locations.txt", "BBS"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(dir.Exists("DATA/NODES.SL2"));
  EXPECT_TRUE(dir.Exists("DATA/USER.SL2"));
  EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "BBS" / data.substr(1)));
}

struct Tool {
  const char* name;
  const char* binary;
};

class ToolCommandLine : public testing::TestWithParam<Tool> {};

// The options that the tags of a manual page's OPTIONS section name: "--shape", "-h", ...
std::vector<std::string> ManualPageOptions(const std::string& tool) {
  const std::string page = kit::ReadSourceFile("doc/man/" + tool + ".1.in");
  const size_t from = page.find(".SH OPTIONS\n");
  const std::string section = page.substr(from, page.find("\n.SH ", from + 1) - from);
  // A dash is "\-" in a page, also inside a name (\-\-data\-path).
  static const std::regex kOption(R"((?:^|[ "])\\-((?:\\-[a-z]+)+|[a-z])\b)");
  std::vector<std::string> options;
  const std::vector<std::string> lines = kit::Lines(section);
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i - 1] != ".TP") continue;
    for (std::sregex_iterator it(lines[i].begin(), lines[i].end(), kOption), end; it != end; ++it) {
      std::string option = "-" + (*it)[1].str();
      for (size_t at; (at = option.find("\\-")) != std::string::npos;) option.erase(at, 1);
      options.push_back(option);
    }
  }
  return options;
}

TEST_P(ToolCommandLine, HelpAndVersion) {
  kit::TempDir dir;
  const std::string name = GetParam().name;
  const std::vector<std::string> options = ManualPageOptions(name);
  EXPECT_GE(options.size(), 4u);
  for (const char* help : {"--help", "-h"}) {
    kit::ProgramRun run = kit::RunProgram(GetParam().binary, {help}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << help;
    EXPECT_EQ(run.out.rfind("usage: " + name + " ", 0), 0u) << run.out;
    // The usage lists what the manual page lists, short options too.
    for (const std::string& option : options) {
      EXPECT_TRUE(std::regex_search(run.out, std::regex(" " + option + "[ =,\n]")))
          << option << " is in the manual page, not in:\n"
          << run.out;
    }
  }
  kit::ProgramRun version = kit::RunProgram(GetParam().binary, {"--version"}, dir.path());
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, name + " (QUORVEX) " QUORVEX_VERSION "\n");
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolCommandLine,
                         testing::Values(Tool{.name = "makebbs", .binary = MAKEBBS_BINARY},
                                         Tool{.name = "showbulletin", .binary = SHOWBULLETIN_BINARY}),
                         kit::CaseName());

}  // namespace
