// makebbs and showbulletin read their options as GNU tools do: a value after
// "=" or as the next argument, --help and --version, and a wrong option
// refused with the usage and exit code 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/kit/case_name.h"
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

INSTANTIATE_TEST_SUITE_P(Options, MakebbsOptionSpelling, testing::ValuesIn(kSpellings), kit::CaseName());

TEST(MakebbsOptionSpelling, OptionsMayFollowTheOperands) {
  kit::TempDir dir;
  dir.Write("locations.txt", "Denver,CO\nSpringfield, IL\nTexas\n");
  kit::ProgramRun run =
      kit::RunProgram(MAKEBBS_BINARY, {"locations.txt", "after", "--shape", "right-list"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Tree(dir, "after"), MakeBbs(dir, "before", {"--shape=right-list"}));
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

TEST_P(ToolCommandLine, HelpAndVersion) {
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
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolCommandLine,
                         testing::Values(Tool{"makebbs", MAKEBBS_BINARY}, Tool{"showbulletin", SHOWBULLETIN_BINARY}),
                         kit::CaseName());

struct Refusal {
  const char* name;
  const char* binary;
  Arguments arguments;
  int exitCode;
  const char* says;  // on standard error
};

class ToolRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(ToolRefusal, EndsWithTheReasonAndWritesNothing) {
  kit::TempDir dir;
  dir.Write("locations.txt", "Denver,CO\n");
  dir.Write("STATES.TXT", kit::SampleReport());
  kit::ProgramRun run = kit::RunProgram(GetParam().binary, GetParam().arguments, dir.path());
  EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
  EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(dir.Exists("BBS/CONFIG.SL2"));
  EXPECT_FALSE(dir.Exists("out.png"));
}

// Unknown options and missing values in getopt_long's words.
const Refusal kRefusals[] = {
    {"MakebbsUnknownOption", MAKEBBS_BINARY, {"--frobnicate", "locations.txt", "BBS"}, 2, "unrecognized option"},
    {"MakebbsValueOfAFlag", MAKEBBS_BINARY, {"--version=2"}, 2, "doesn't allow an argument"},
    {"MakebbsShortOption", MAKEBBS_BINARY, {"-x", "locations.txt", "BBS"}, 2, "invalid option -- 'x'"},
    {"MakebbsMissingValue", MAKEBBS_BINARY, {"locations.txt", "BBS", "--shape"}, 2, "requires an argument"},
    {"MakebbsUnknownShape", MAKEBBS_BINARY, {"--shape=square", "locations.txt", "BBS"}, 2, "unknown shape square"},
    {"MakebbsNoNumber", MAKEBBS_BINARY, {"--nodes=many", "locations.txt", "BBS"}, 2, "--nodes wants a number"},
    {"MakebbsOneOperand", MAKEBBS_BINARY, {"locations.txt"}, 2, "wants LOCATIONS and DIR"},
    {"ShowbulletinUnknownOption", SHOWBULLETIN_BINARY, {"--frobnicate"}, 2, "unrecognized option"},
    {"ShowbulletinPngWithoutPicture", SHOWBULLETIN_BINARY, {"--png"}, 2, "--png wants [FILE] OUT.png"},
    {"ShowbulletinPngWithThreeFiles", SHOWBULLETIN_BINARY, {"--png", "a", "b", "c"}, 2, "--png wants [FILE] OUT.png"},
    {"ShowbulletinTwoViews", SHOWBULLETIN_BINARY, {"--html", "--png", "STATES.TXT", "out.png"}, 2, "one at a time"},
    {"ShowbulletinTwoBulletins", SHOWBULLETIN_BINARY, {"STATES.TXT", "OTHER.TXT"}, 2, "one FILE at a time"},
    {"ShowbulletinMissingBulletin", SHOWBULLETIN_BINARY, {"--html", "MISSING.TXT"}, 1, "cannot read MISSING.TXT"},
    {"ShowbulletinMissingFont",
     SHOWBULLETIN_BINARY,
     {"--png", "--font=none.psf", "STATES.TXT", "out.png"},
     1,
     "cannot read none.psf"},
};

INSTANTIATE_TEST_SUITE_P(Refusals, ToolRefusal, testing::ValuesIn(kRefusals), kit::CaseName());

}  // namespace
