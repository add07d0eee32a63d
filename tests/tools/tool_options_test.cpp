// makebbs and showbulletin read their options as GNU tools do: a value after
// "=" or as the next argument, --help and --version, and a wrong option
// refused with the usage and exit code 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/kit/report_sample.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

// Every file under dir, by relative name.
std::map<std::string, std::vector<uint8_t>> Tree(const kit::TempDir& dir, const std::string& under) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path() + "/" + under)) {
    if (!entry.is_regular_file()) continue;
    std::string name = fs::relative(entry.path(), dir.path()).string();
    files[name.substr(under.size() + 1)] = dir.Read(name);
  }
  return files;
}

std::map<std::string, std::vector<uint8_t>> MakeBbs(const kit::TempDir& dir, const std::string& name,
                                                    Arguments arguments) {
  arguments.insert(arguments.end(), {"locations.txt", name});
  kit::ProgramRun run = kit::RunProgram(MAKEBBS_BINARY, arguments, dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return Tree(dir, name);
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
    {"Shape", {"--shape=random"}, {"--shape", "random"}},
    {"Seed", {"--shape=random", "--seed=9"}, {"--shape", "random", "--seed", "9"}},
    {"Users", {"--users=9"}, {"--users", "9"}},
    {"Nodes", {"--nodes=3", "--node=2"}, {"--nodes", "3", "--node", "2"}},
    {"WaitMethod", {"--wait-method=2"}, {"--wait-method", "2"}},
    {"DataPath", {"--data-path=DATA\\"}, {"--data-path", "DATA\\"}},
};

INSTANTIATE_TEST_SUITE_P(Options, MakebbsOptionSpelling, testing::ValuesIn(kSpellings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MakebbsOptionSpelling, OptionsMayFollowTheOperands) {
  kit::TempDir dir;
  dir.Write("locations.txt", "Denver,CO\nSpringfield, IL\nTexas\n");
  kit::ProgramRun run = kit::RunProgram(MAKEBBS_BINARY, {"locations.txt", "after", "--shape", "right-list"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Tree(dir, "after"), MakeBbs(dir, "before", {"--shape=right-list"}));
}

struct Tool {
  const char* name;
  const char* binary;
};

class ToolCommandLine : public testing::TestWithParam<Tool> {};

TEST_P(ToolCommandLine, HelpVersionAndWrongOptions) {
  kit::TempDir dir;
  const std::string name = GetParam().name;
  for (const char* help : {"--help", "-h"}) {
    kit::ProgramRun run = kit::RunProgram(GetParam().binary, {help}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << help;
    EXPECT_EQ(run.out.rfind("usage: " + name + " ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
  }

  kit::ProgramRun version = kit::RunProgram(GetParam().binary, {"--version"}, dir.path());
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, name + " (QUORVEX) " QUORVEX_VERSION "\n");

  for (const Arguments& wrong : {Arguments{"--frobnicate"}, Arguments{"--version=2"}, Arguments{"-x"}}) {
    kit::ProgramRun run = kit::RunProgram(GetParam().binary, wrong, dir.path());
    EXPECT_EQ(run.exitCode, 2) << wrong[0];
    EXPECT_NE(run.err.find(name + ": "), std::string::npos) << run.err;  // getopt_long says what is wrong
    EXPECT_NE(run.err.find("usage: " + name), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolCommandLine,
                         testing::Values(Tool{"makebbs", MAKEBBS_BINARY}, Tool{"showbulletin", SHOWBULLETIN_BINARY}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToolCommandLine, WrongValuesAndOperandsAreRefused) {
  kit::TempDir dir;
  dir.Write("locations.txt", "Denver,CO\n");
  dir.Write("STATES.TXT", kit::SampleReport());
  struct Refusal {
    const char* binary;
    Arguments arguments;
    int exitCode;
    const char* says;
  };
  const Refusal refusals[] = {
      {MAKEBBS_BINARY, {"--shape"}, 2, "requires an argument"},
      {MAKEBBS_BINARY, {"--shape=square", "locations.txt", "BBS"}, 2, "unknown shape square"},
      {MAKEBBS_BINARY, {"--nodes=many", "locations.txt", "BBS"}, 2, "--nodes wants a number"},
      {MAKEBBS_BINARY, {"locations.txt"}, 2, "wants LOCATIONS and DIR"},
      {SHOWBULLETIN_BINARY, {"--png"}, 2, "--png wants [FILE] OUT.png"},
      {SHOWBULLETIN_BINARY, {"--png", "a", "b", "c"}, 2, "--png wants [FILE] OUT.png"},
      {SHOWBULLETIN_BINARY, {"--html", "--png", "STATES.TXT", "out.png"}, 2, "one at a time"},
      {SHOWBULLETIN_BINARY, {"STATES.TXT", "OTHER.TXT"}, 2, "one FILE at a time"},
      {SHOWBULLETIN_BINARY, {"--html", "MISSING.TXT"}, 1, "cannot read MISSING.TXT"},
      {SHOWBULLETIN_BINARY, {"--png", "--font=none.psf", "STATES.TXT", "out.png"}, 1, "cannot read none.psf"},
  };
  for (const Refusal& refusal : refusals) {
    kit::ProgramRun run = kit::RunProgram(refusal.binary, refusal.arguments, dir.path());
    EXPECT_EQ(run.exitCode, refusal.exitCode) << refusal.arguments[0] << ": " << run.err;
    EXPECT_NE(run.err.find(refusal.says), std::string::npos) << run.err;
  }
  EXPECT_FALSE(dir.Exists("BBS/CONFIG.SL2"));
  EXPECT_FALSE(dir.Exists("out.png"));
}

}  // namespace
