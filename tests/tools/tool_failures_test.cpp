// No tool replaces a file it was not asked to write. Every failure is one
// line on standard error, "PROGRAM: FILE: reason", and exit code 1; a wrong
// option is one line and exit code 2; and no input ends a tool by a signal.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/kit/case_name.h"
#include "tests/kit/report_sample.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"

namespace {

using Arguments = std::vector<std::string>;
// Entries as TempDir::Snapshot shows them: "/" a directory, "-> target" a link.
using Files = std::vector<std::pair<std::string, std::string>>;

void LayOut(const kit::TempDir& dir, const Files& files) {
  for (const auto& [name, contents] : files) {
    if (contents == "/") {
      dir.MakeDir(name);
    } else if (contents.rfind("-> ", 0) == 0) {
      dir.MakeDir(std::filesystem::path(name).parent_path().string());
      std::filesystem::create_symlink(contents.substr(3), dir.path() + "/" + name);
    } else {
      dir.Write(name, contents);
    }
  }
}

// "{dir}" stands for the test's directory.
std::string InDir(std::string text, const kit::TempDir& dir) {
  for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir.path());
  return text;
}

const char* Binary(const std::string& tool) { return tool == "makebbs" ? MAKEBBS_BINARY : SHOWBULLETIN_BINARY; }

struct Failure {
  const char* name;
  const char* tool;  // makebbs or showbulletin
  Arguments arguments;
  int exitCode;
  const char* says;                   // standard error's line after "PROGRAM: "; may hold {dir}
  bool getoptSays = false;            // getopt_long's words, after the program's path
  Files files = {};                   // beside locations.txt, STATES.TXT and the directory folder
  const char* redirect = "";          // a shell redirection of the tool's input or output
  bool terminal = false;              // started with a terminal of its own
  kit::Environment environment = {};  // values may hold {dir}
};

class ToolFailure : public testing::TestWithParam<Failure> {};

TEST_P(ToolFailure, OneLineAndEveryFileAsItWas) {
  const Failure& c = GetParam();
  kit::TempDir dir;
  LayOut(dir, {{"locations.txt", "Denver,CO\n"}, {"folder", "/"}});
  dir.Write("STATES.TXT", kit::SampleReport());
  LayOut(dir, c.files);
  const std::map<std::string, std::string> before = dir.Snapshot();

  kit::Start start{.directory = dir.path(), .terminal = c.terminal};
  for (const auto& [name, value] : c.environment) start.environment.emplace_back(name, InDir(value, dir));
  std::string program = Binary(c.tool);
  Arguments arguments;
  for (const std::string& argument : c.arguments) arguments.push_back(InDir(argument, dir));
  if (*c.redirect != 0) {
    arguments.insert(arguments.begin(), {"-c", std::string("exec \"$0\" \"$@\" ") + c.redirect, program});
    program = "/bin/sh";
  }
  kit::ProgramRun run = kit::RunProgram(program, arguments, start);

  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  EXPECT_EQ(run.err, (c.getoptSays ? Binary(c.tool) : c.tool) + std::string(": ") + InDir(c.says, dir) + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.terminal, "");
  EXPECT_EQ(dir.Snapshot(), before);
}

const Failure kFailures[] = {
    // Wrong options and operands.
    {"MakebbsUnknownOption",
     "makebbs",
     {"--frobnicate", "locations.txt", "BBS"},
     2,
     "unrecognized option '--frobnicate'",
     true},
    {"MakebbsValueOfAFlag", "makebbs", {"--version=2"}, 2, "option '--version' doesn't allow an argument", true},
    {"MakebbsShortOption", "makebbs", {"-x", "locations.txt", "BBS"}, 2, "invalid option -- 'x'", true},
    {"MakebbsMissingValue",
     "makebbs",
     {"locations.txt", "BBS", "--shape"},
     2,
     "option '--shape' requires an argument",
     true},
    {"MakebbsUnknownShape", "makebbs", {"--shape=square", "locations.txt", "BBS"}, 2, "unknown shape square"},
    {"MakebbsNoNumber",
     "makebbs",
     {"--nodes=many", "locations.txt", "BBS"},
     2,
     "--nodes wants a number from -32768 to 32767"},
    {"MakebbsOneOperand", "makebbs", {"locations.txt"}, 2, "wants LOCATIONS and DIR (makebbs --help tells more)"},
    {"ShowbulletinUnknownOption", "showbulletin", {"--frobnicate"}, 2, "unrecognized option '--frobnicate'", true},
    {"ShowbulletinOutputWithoutName",
     "showbulletin",
     {"STATES.TXT", "-o"},
     2,
     "option requires an argument -- 'o'",
     true},
    {"ShowbulletinUnknownColour",
     "showbulletin",
     {"--color=sometimes", "STATES.TXT"},
     2,
     "--color wants auto, always or never, not sometimes"},
    {"ShowbulletinPlainInColour",
     "showbulletin",
     {"--plain", "--color=always", "STATES.TXT"},
     2,
     "--plain shows no colours"},
    {"ShowbulletinTwoViews",
     "showbulletin",
     {"--html", "--png", "STATES.TXT"},
     2,
     "--plain, --html and --png go one at a time"},
    {"ShowbulletinTwoBulletins",
     "showbulletin",
     {"STATES.TXT", "OTHER.TXT"},
     2,
     "one FILE at a time (the output goes to -o OUT)"},
    // The picture named as a second operand, as once it was, is no output.
    {"ShowbulletinPictureAsAnOperand",
     "showbulletin",
     {"--png", "STATES.TXT", "out.png"},
     2,
     "one FILE at a time (the output goes to -o OUT)",
     false,
     {{"out.png", "an older picture"}}},
    {"ShowbulletinPngWithThreeFiles",
     "showbulletin",
     {"--png", "a", "b", "c"},
     2,
     "one FILE at a time (the output goes to -o OUT)"},

    // Files that cannot be read or written.
    {"MakebbsMissingLocations", "makebbs", {"missing.txt", "BBS"}, 1, "missing.txt: No such file or directory"},
    {"MakebbsLocationsAreADirectory", "makebbs", {"folder", "BBS"}, 1, "folder: Is a directory"},
    {"MakebbsLocationsFromADirectory",
     "makebbs",
     {"-", "BBS"},
     1,
     "standard input: Is a directory",
     false,
     {},
     "< folder"},
    {"MakebbsDirIsAFile", "makebbs", {"locations.txt", "locations.txt"}, 1, "locations.txt: Not a directory"},
    {"MakebbsDiskFull",
     "makebbs",
     {"--force", "locations.txt", "BBS"},
     1,
     "BBS/CONFIG.SL2: No space left on device",
     false,
     {{"BBS/CONFIG.SL2", "-> /dev/full"}}},
    {"MakebbsDriveWithoutAMapping",
     "makebbs",
     {"--data-path=C:\\SL2\\", "locations.txt", "NEW"},
     1,
     "C:\\SL2\\NODES.SL2: drive C: has no host directory (QUORVEX_DRIVE_C is not set)"},
    {"ShowbulletinBulletinIsADirectory", "showbulletin", {"folder"}, 1, "folder: Is a directory"},
    {"ShowbulletinBulletinFromADirectory",
     "showbulletin",
     {"--html"},
     1,
     "standard input: Is a directory",
     false,
     {},
     "< folder"},
    {"ShowbulletinMissingBulletin",
     "showbulletin",
     {"--html", "MISSING.TXT"},
     1,
     "MISSING.TXT: No such file or directory"},
    {"ShowbulletinOutputIsADirectory",
     "showbulletin",
     {"--html", "-o", "folder", "STATES.TXT"},
     1,
     "folder: Is a directory"},
    {"ShowbulletinMissingFontKeepsThePicture",
     "showbulletin",
     {"--png", "--font=none.psf", "-o", "out.png", "STATES.TXT"},
     1,
     "none.psf: No such file or directory",
     false,
     {{"out.png", "an older picture"}}},
    {"ShowbulletinFontIsADirectory",
     "showbulletin",
     {"--png", "--font=folder", "-o", "out.png", "STATES.TXT"},
     1,
     "folder: Is a directory"},
    {"ShowbulletinFontIsNoFont",
     "showbulletin",
     {"--png", "--font=STATES.TXT", "--output=out.png", "STATES.TXT"},
     1,
     "STATES.TXT: no PSF console font"},
    {"ShowbulletinDiskFull",
     "showbulletin",
     {"--output=/dev/full", "STATES.TXT"},
     1,
     "/dev/full: No space left on device"},
    {"ShowbulletinPictureToATerminal",
     "showbulletin",
     {"--png", "STATES.TXT"},
     1,
     "standard output: is a terminal; a picture goes to -o FILE or a pipe",
     false,
     {},
     "> /dev/tty",
     true},
    {"ShowbulletinPictureToATerminalByName",
     "showbulletin",
     {"--png", "-o", "/dev/tty", "STATES.TXT"},
     1,
     "/dev/tty: is a terminal; a picture goes to -o FILE or a pipe",
     false,
     {},
     "",
     true},

    // A directory that may be a live BBS: CONFIG.SL2 in DIR, the other two at
    // the DataPath, in any case, through drive mappings, as quorvex finds them.
    // A DIR that had to be made is not left behind.
    {"MakebbsConfigInAnyCase",
     "makebbs",
     {"locations.txt", "BBS"},
     1,
     "BBS/config.sl2: a BBS file is there already (--force replaces it)",
     false,
     {{"BBS/config.sl2", "live"}}},
    {"MakebbsNodesAtTheDataPath",
     "makebbs",
     {"--data-path=DATA\\", "locations.txt", "BBS"},
     1,
     "BBS/DATA/NODES.SL2: a BBS file is there already (--force replaces it)",
     false,
     {{"BBS/DATA/NODES.SL2", "live"}}},
    {"MakebbsUserFileInAnyCase",
     "makebbs",
     {"--data-path=data\\", "locations.txt", "BBS/"},
     1,
     "BBS/Data/User.Sl2: a BBS file is there already (--force replaces it)",
     false,
     {{"BBS/Data/User.Sl2", "live"}}},
    {"MakebbsUserFileThroughADrive",
     "makebbs",
     {"--data-path=C:\\SL2\\DATA\\", "locations.txt", "NEW/BBS"},
     1,
     "{dir}/live/SL2/DATA/USER.SL2: a BBS file is there already (--force replaces it)",
     false,
     {{"live/SL2/DATA/USER.SL2", "live"}},
     "",
     false,
     {{"QUORVEX_DRIVE_C", "{dir}/live"}}},
    {"MakebbsUserFileThroughARelativeDrive",
     "makebbs",
     {"--data-path=D:USERS\\", "locations.txt", "BBS"},
     1,
     "BBS/data/USERS/USER.SL2: a BBS file is there already (--force replaces it)",
     false,
     {{"BBS/data/USERS/USER.SL2", "live"}},
     "",
     false,
     {{"QUORVEX_DRIVE_D", "data"}}},
};

INSTANTIATE_TEST_SUITE_P(Failures, ToolFailure, testing::ValuesIn(kFailures), kit::CaseName());

// makebbs --force replaces the files quorvex would open, each under the
// name it has on disk, and makes no second spelling beside it.
TEST(MakebbsForce, ReplacesEachFileUnderItsOwnName) {
  using namespace bbsimage;
  kit::TempDir dir;
  dir.Write("locations.txt", "Denver,CO\nTexas\n");
  dir.Write("BBS/config.sl2", "old");
  dir.Write("BBS/Data/user.sl2", "old");
  kit::ProgramRun run =
      kit::RunProgram(MAKEBBS_BINARY, {"--force", "--data-path=DATA\\", "locations.txt", "BBS"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  auto text = [](const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
  const std::map<std::string, std::string> expected = {
      {"config.sl2", text(ConfigBytes({.nodeNumber = 1, .nodeCount = 1, .dataPath = "DATA\\"}))},
      {"Data", "/"},
      {"Data/NODES.SL2", text(NodesBytes(2))},
      {"Data/user.sl2", text(UserFileBytes(MakeUserFile({"Denver,CO", "Texas"}, Shape::Balanced)))},
  };
  EXPECT_EQ(dir.Snapshot("BBS"), expected);
}

struct View {
  const char* name;
  Arguments arguments;
  std::string starts;  // what the output begins with
};

class ShowbulletinOutput : public testing::TestWithParam<View> {};

// The one operand is the bulletin, read and left as it was; -o gets what
// standard output gets, and all of an older, longer file is replaced.
TEST_P(ShowbulletinOutput, NamedFileGetsWhatStandardOutputGets) {
  kit::TempDir dir;
  dir.Write("STATES.TXT", kit::SampleReport());
  dir.Write("out", std::string(100000, 'x'));
  Arguments arguments = GetParam().arguments;
  arguments.push_back("STATES.TXT");
  kit::ProgramRun toStandardOutput = kit::RunProgram(SHOWBULLETIN_BINARY, arguments, dir.path());
  ASSERT_EQ(toStandardOutput.exitCode, 0) << toStandardOutput.err;
  EXPECT_EQ(toStandardOutput.out.rfind(GetParam().starts, 0), 0u) << toStandardOutput.out.substr(0, 40);
  arguments.insert(arguments.begin(), {"-o", "out"});
  kit::ProgramRun toFile = kit::RunProgram(SHOWBULLETIN_BINARY, arguments, dir.path());
  ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(kit::ReadFile(dir.path() + "/out"), toStandardOutput.out);
  EXPECT_EQ(dir.Read("STATES.TXT"), kit::SampleReport());
}

const View kViews[] = {
    {"Terminal", {}, "  \xE2\x95\x94"},  // the frame's corner, in a pipe without colours
    {"Html", {"--html"}, "<!DOCTYPE html>"},
    {"Png", {"--png"}, "\x89PNG\r\n\x1A\n"},
};

INSTANTIATE_TEST_SUITE_P(Views, ShowbulletinOutput, testing::ValuesIn(kViews), kit::CaseName());

struct Command {
  const char* name;
  const char* tool;
  Arguments arguments;  // the input is the file "input"
};

struct OddInput {
  const char* name;
  std::string input;  // as LayOut takes it
};

std::string EveryByte() {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) bytes += char(byte);
  return bytes;
}

class OddInputTest : public testing::TestWithParam<std::tuple<Command, OddInput>> {};

// Whatever the input, a tool ends by itself: 0, or 1 with one line naming it.
TEST_P(OddInputTest, EndsWithZeroOrOneLine) {
  const auto& [command, input] = GetParam();
  kit::TempDir dir;
  LayOut(dir, {{"input", input.input}});
  kit::ProgramRun run = kit::RunProgram(Binary(command.tool), command.arguments, dir.path());
  ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << "exit " << run.exitCode << ": " << run.err;
  if (run.exitCode == 0) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_EQ(run.err.rfind(command.tool + std::string(": input: "), 0), 0u) << run.err;
    EXPECT_EQ(kit::Lines(run.err).size(), 1u) << run.err;
  }
}

const Command kCommands[] = {
    {"Makebbs", "makebbs", {"input", "BBS"}},
    {"Show", "showbulletin", {"input"}},
    {"ShowPlain", "showbulletin", {"--plain", "input"}},
    {"ShowHtml", "showbulletin", {"--html", "input"}},
    {"ShowPng", "showbulletin", {"--png", "-o", "out.png", "input"}},
};

const OddInput kOddInputs[] = {
    {"Empty", ""},
    {"EveryByte", EveryByte()},
    {"Directory", "/"},
    {"DeviceNull", "-> /dev/null"},
    {"LongLineWithoutAnEnd", std::string(100000, '\\')},
    {"CutColourCodes", "\\y\r\\\r\n\\"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, OddInputTest,
                         testing::Combine(testing::ValuesIn(kCommands), testing::ValuesIn(kOddInputs)),
                         [](const testing::TestParamInfo<std::tuple<Command, OddInput>>& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

}  // namespace
