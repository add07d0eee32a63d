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
#include "tools/bbsimage/user_tree.h"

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

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

const char* Binary(const std::string& tool) { return tool == "makebbs" ? MAKEBBS_BINARY : SHOWBULLETIN_BINARY; }

struct Failure {
  const char* name;
  const char* tool;  // makebbs or showbulletin
  Arguments arguments;
  int exitCode;
  const char* says;                   // standard error's line after "PROGRAM: "; may hold {dir}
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

  kit::Start start{.directory = dir.path(), .terminal = c.terminal, .timeoutSeconds = 60};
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
  EXPECT_EQ(run.err, c.tool + std::string(": ") + InDir(c.says, dir) + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.terminal, "");
  EXPECT_EQ(dir.Snapshot(), before);
}

const Failure kFailures[] = {
    // Wrong options and operands.
    {.name = "MakebbsUnknownOption",
     .tool = "makebbs",
     .arguments = {"--frobnicate", "locations.txt", "BBS"},
     .exitCode = 2,
     .says = "unrecognized option '--frobnicate'"},
    {.name = "MakebbsValueOfAFlag",
     .tool = "makebbs",
     .arguments = {"--version=2"},
     .exitCode = 2,
     .says = "option '--version' doesn't allow an argument"},
    {.name = "MakebbsShortOption",
     .tool = "makebbs",
     .arguments = {"-x", "locations.txt", "BBS"},
     .exitCode = 2,
     .says = "invalid option -- 'x'"},
    {.name = "MakebbsMissingValue",
     .tool = "makebbs",
     .arguments = {"locations.txt", "BBS", "--shape"},
     .exitCode = 2,
     .says = "option '--shape' requires an argument"},
    {.name = "MakebbsUnknownShape",
     .tool = "makebbs",
     .arguments = {"--shape=square", "locations.txt", "BBS"},
     .exitCode = 2,
     .says = "unknown shape square"},
    {.name = "MakebbsNoNumber",
     .tool = "makebbs",
     .arguments = {"--nodes=many", "locations.txt", "BBS"},
     .exitCode = 2,
     .says = "--nodes wants a number from -32768 to 32767"},
    {.name = "MakebbsOneOperand",
     .tool = "makebbs",
     .arguments = {"locations.txt"},
     .exitCode = 2,
     .says = "wants LOCATIONS and DIR (makebbs --help tells more)"},
    {.name = "ShowbulletinUnknownOption",
     .tool = "showbulletin",
     .arguments = {"--frobnicate"},
     .exitCode = 2,
     .says = "unrecognized option '--frobnicate'"},
    {.name = "ShowbulletinOutputWithoutName",
     .tool = "showbulletin",
     .arguments = {"STATES.TXT", "-o"},
     .exitCode = 2,
     .says = "option requires an argument -- 'o'"},
    {.name = "ShowbulletinUnknownColour",
     .tool = "showbulletin",
     .arguments = {"--color=sometimes", "STATES.TXT"},
     .exitCode = 2,
     .says = "--color wants auto, always or never, not sometimes"},
    {.name = "ShowbulletinPlainInColour",
     .tool = "showbulletin",
     .arguments = {"--plain", "--color=always", "STATES.TXT"},
     .exitCode = 2,
     .says = "--plain shows no colours"},
    {.name = "ShowbulletinTwoViews",
     .tool = "showbulletin",
     .arguments = {"--html", "--png", "STATES.TXT"},
     .exitCode = 2,
     .says = "--plain, --html and --png go one at a time"},
    {.name = "ShowbulletinTwoBulletins",
     .tool = "showbulletin",
     .arguments = {"STATES.TXT", "OTHER.TXT"},
     .exitCode = 2,
     .says = "one FILE at a time (the output goes to -o OUT)"},
    // The picture named as a second operand, as once it was, is no output.
    {.name = "ShowbulletinPictureAsAnOperand",
     .tool = "showbulletin",
     .arguments = {"--png", "STATES.TXT", "out.png"},
     .exitCode = 2,
     .says = "one FILE at a time (the output goes to -o OUT)",
     .files = {{"out.png", "an older picture"}}},
    {.name = "ShowbulletinPngWithThreeFiles",
     .tool = "showbulletin",
     .arguments = {"--png", "a", "b", "c"},
     .exitCode = 2,
     .says = "one FILE at a time (the output goes to -o OUT)"},

    // Files that cannot be read or written.
    {.name = "MakebbsMissingLocations",
     .tool = "makebbs",
     .arguments = {"missing.txt", "BBS"},
     .exitCode = 1,
     .says = "missing.txt: No such file or directory"},
    {.name = "MakebbsLocationsAreADirectory",
     .tool = "makebbs",
     .arguments = {"folder", "BBS"},
     .exitCode = 1,
     .says = "folder: Is a directory"},
    {.name = "MakebbsLocationsFromADirectory",
     .tool = "makebbs",
     .arguments = {"-", "BBS"},
     .exitCode = 1,
     .says = "standard input: Is a directory",
     .redirect = "< folder"},
    {.name = "MakebbsDirIsAFile",
     .tool = "makebbs",
     .arguments = {"locations.txt", "locations.txt"},
     .exitCode = 1,
     .says = "locations.txt: Not a directory"},
    // makebbs replaces files and nothing else, not even with --force.
    {.name = "MakebbsBbsFileIsADevice",
     .tool = "makebbs",
     .arguments = {"--force", "locations.txt", "BBS"},
     .exitCode = 1,
     .says = "BBS/CONFIG.SL2: not a regular file",
     .files = {{"BBS/CONFIG.SL2", "-> /dev/full"}}},
    {.name = "MakebbsDriveWithoutAMapping",
     .tool = "makebbs",
     .arguments = {"--data-path=C:\\SL2\\", "locations.txt", "NEW"},
     .exitCode = 1,
     .says = "C:\\SL2\\NODES.SL2: drive C: has no host directory (QUORVEX_DRIVE_C is not set)"},
    {.name = "ShowbulletinBulletinIsADirectory",
     .tool = "showbulletin",
     .arguments = {"folder"},
     .exitCode = 1,
     .says = "folder: Is a directory"},
    {.name = "ShowbulletinBulletinFromADirectory",
     .tool = "showbulletin",
     .arguments = {"--html"},
     .exitCode = 1,
     .says = "standard input: Is a directory",
     .redirect = "< folder"},
    {.name = "ShowbulletinMissingBulletin",
     .tool = "showbulletin",
     .arguments = {"--html", "MISSING.TXT"},
     .exitCode = 1,
     .says = "MISSING.TXT: No such file or directory"},
    {.name = "ShowbulletinOutputIsADirectory",
     .tool = "showbulletin",
     .arguments = {"--html", "-o", "folder", "STATES.TXT"},
     .exitCode = 1,
     .says = "folder: Is a directory"},
    {.name = "ShowbulletinMissingFontKeepsThePicture",
     .tool = "showbulletin",
     .arguments = {"--png", "--font=none.psf", "-o", "out.png", "STATES.TXT"},
     .exitCode = 1,
     .says = "none.psf: No such file or directory",
     .files = {{"out.png", "an older picture"}}},
    {.name = "ShowbulletinFontIsADirectory",
     .tool = "showbulletin",
     .arguments = {"--png", "--font=folder", "-o", "out.png", "STATES.TXT"},
     .exitCode = 1,
     .says = "folder: Is a directory"},
    {.name = "ShowbulletinFontIsNoFont",
     .tool = "showbulletin",
     .arguments = {"--png", "--font=STATES.TXT", "--output=out.png", "STATES.TXT"},
     .exitCode = 1,
     .says = "STATES.TXT: no PSF console font"},
    {.name = "ShowbulletinDiskFull",
     .tool = "showbulletin",
     .arguments = {"--output=/dev/full", "STATES.TXT"},
     .exitCode = 1,
     .says = "/dev/full: No space left on device"},
    {.name = "MakebbsHelpToAFullDisk",
     .tool = "makebbs",
     .arguments = {"--help"},
     .exitCode = 1,
     .says = "standard output: No space left on device",
     .redirect = "> /dev/full"},
    {.name = "MakebbsVersionWithoutStandardOutput",
     .tool = "makebbs",
     .arguments = {"--version"},
     .exitCode = 1,
     .says = "standard output: Bad file descriptor",
     .redirect = ">&-"},
    {.name = "ShowbulletinVersionToAFullDisk",
     .tool = "showbulletin",
     .arguments = {"--version"},
     .exitCode = 1,
     .says = "standard output: No space left on device",
     .redirect = "> /dev/full"},
    {.name = "ShowbulletinHelpWithoutStandardOutput",
     .tool = "showbulletin",
     .arguments = {"-h"},
     .exitCode = 1,
     .says = "standard output: Bad file descriptor",
     .redirect = ">&-"},
    {.name = "ShowbulletinBulletinWithoutStandardOutput",
     .tool = "showbulletin",
     .arguments = {"STATES.TXT"},
     .exitCode = 1,
     .says = "standard output: Bad file descriptor",
     .redirect = ">&-"},

    // Input beyond anything the tools are made for is refused as soon as it
    // is seen, not gathered first.
    {.name = "MakebbsLocationLongerThanItsField",
     .tool = "makebbs",
     .arguments = {"long.txt", "BBS"},
     .exitCode = 1,
     .says = "long.txt: line 2: longer than the 169 characters of a location",
     .files = {{"long.txt", "Denver,CO\n" + std::string(170, 'x') + "\nTexas\n"}}},
    {.name = "MakebbsLocationLongerThanItsFieldInCodePage437",
     .tool = "makebbs",
     .arguments = {"long.txt", "BBS"},
     .exitCode = 1,
     .says = "long.txt: line 1: longer than the 169 characters of a location",
     .files = {{"long.txt", Repeated("\xC3\xA9", 170) + "\r\n"}}},
    {.name = "MakebbsEndlessLine",
     .tool = "makebbs",
     .arguments = {"-", "BBS"},
     .exitCode = 1,
     .says = "standard input: line 1: longer than the 169 characters of a location",
     .redirect = "< /dev/zero"},
    {.name = "MakebbsMoreLocationsThanAUserFileHolds",
     .tool = "makebbs",
     .arguments = {"many.txt", "BBS"},
     .exitCode = 1,
     .says = "many.txt: more than 8000000 locations",
     .files = {{"many.txt", std::string(8000001, '\n')}}},
    {.name = "ShowbulletinEndlessBulletin",
     .tool = "showbulletin",
     .arguments = {"--plain", "/dev/zero"},
     .exitCode = 1,
     .says = "/dev/zero: longer than any bulletin (65536 bytes)"},
    {.name = "ShowbulletinBulletinLongerThanAnyBulletin",
     .tool = "showbulletin",
     .arguments = {"--html", "-o", "out.html", "-"},
     .exitCode = 1,
     .says = "standard input: longer than any bulletin (65536 bytes)",
     .files = {{"big.txt", std::string(65537, 'x')}, {"out.html", "an older page"}},
     .redirect = "< big.txt"},
    {.name = "ShowbulletinEndlessFont",
     .tool = "showbulletin",
     .arguments = {"--png", "--font=/dev/zero", "-o", "out.png", "STATES.TXT"},
     .exitCode = 1,
     .says = "/dev/zero: longer than any console font (1048576 bytes)"},

    // -o never writes a BBS file, whatever it is called, and whether or not
    // it is there yet.
    {.name = "ShowbulletinOutputIsAUserFile",
     .tool = "showbulletin",
     .arguments = {"-o", "bbs/USER.SL2", "STATES.TXT"},
     .exitCode = 1,
     .says = "bbs/USER.SL2: names a BBS file, which showbulletin never writes",
     .files = {{"bbs/USER.SL2", "live"}}},
    {.name = "ShowbulletinOutputIsAConfigInAnotherCase",
     .tool = "showbulletin",
     .arguments = {"--html", "--output=bbs/../bbs/config.Sl2", "STATES.TXT"},
     .exitCode = 1,
     .says = "bbs/../bbs/config.Sl2: names a BBS file, which showbulletin never writes",
     .files = {{"bbs/CONFIG.SL2", "live"}}},
    {.name = "ShowbulletinOutputIsALinkToANodeFile",
     .tool = "showbulletin",
     .arguments = {"--png", "-o", "picture.png", "STATES.TXT"},
     .exitCode = 1,
     .says = "picture.png: names a BBS file, which showbulletin never writes",
     .files = {{"bbs/Nodes.sl2", "live"}, {"picture.png", "-> bbs/Nodes.sl2"}}},
    {.name = "ShowbulletinOutputIsANewUserFile",
     .tool = "showbulletin",
     .arguments = {"-o", "user.sl2", "STATES.TXT"},
     .exitCode = 1,
     .says = "user.sl2: names a BBS file, which showbulletin never writes"},
    {.name = "ShowbulletinPictureToATerminal",
     .tool = "showbulletin",
     .arguments = {"--png", "STATES.TXT"},
     .exitCode = 1,
     .says = "standard output: is a terminal; a picture goes to -o FILE or a pipe",
     .redirect = "> /dev/tty",
     .terminal = true},
    {.name = "ShowbulletinPictureToATerminalByName",
     .tool = "showbulletin",
     .arguments = {"--png", "-o", "/dev/tty", "STATES.TXT"},
     .exitCode = 1,
     .says = "/dev/tty: is a terminal; a picture goes to -o FILE or a pipe",
     .terminal = true},

    // A directory that may be a live BBS: CONFIG.SL2 in DIR, the other two at
    // the DataPath, in any case, through drive mappings, as quorvex finds them.
    // A DIR that had to be made is not left behind.
    {.name = "MakebbsConfigInAnyCase",
     .tool = "makebbs",
     .arguments = {"locations.txt", "BBS"},
     .exitCode = 1,
     .says = "BBS/config.sl2: a BBS file is there already (--force replaces it)",
     .files = {{"BBS/config.sl2", "live"}}},
    {.name = "MakebbsNodesAtTheDataPath",
     .tool = "makebbs",
     .arguments = {"--data-path=DATA\\", "locations.txt", "BBS"},
     .exitCode = 1,
     .says = "BBS/DATA/NODES.SL2: a BBS file is there already (--force replaces it)",
     .files = {{"BBS/DATA/NODES.SL2", "live"}}},
    {.name = "MakebbsUserFileInAnyCase",
     .tool = "makebbs",
     .arguments = {"--data-path=data\\", "locations.txt", "BBS/"},
     .exitCode = 1,
     .says = "BBS/Data/User.Sl2: a BBS file is there already (--force replaces it)",
     .files = {{"BBS/Data/User.Sl2", "live"}}},
    {.name = "MakebbsUserFileThroughADrive",
     .tool = "makebbs",
     .arguments = {"--data-path=C:\\SL2\\DATA\\", "locations.txt", "NEW/BBS"},
     .exitCode = 1,
     .says = "{dir}/live/SL2/DATA/USER.SL2: a BBS file is there already (--force replaces it)",
     .files = {{"live/SL2/DATA/USER.SL2", "live"}},
     .environment = {{"QUORVEX_DRIVE_C", "{dir}/live"}}},
    {.name = "MakebbsUserFileThroughARelativeDrive",
     .tool = "makebbs",
     .arguments = {"--data-path=D:USERS\\", "locations.txt", "BBS"},
     .exitCode = 1,
     .says = "BBS/data/USERS/USER.SL2: a BBS file is there already (--force replaces it)",
     .files = {{"BBS/data/USERS/USER.SL2", "live"}},
     .environment = {{"QUORVEX_DRIVE_D", "data"}}},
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
    {.name = "Terminal", .arguments = {}, .starts = "  \xE2\x95\x94"},  // the frame's corner, in a pipe without colours
    {.name = "Html", .arguments = {"--html"}, .starts = "<!DOCTYPE html>"},
    {.name = "Png", .arguments = {"--png"}, .starts = "\x89PNG\r\n\x1A\n"},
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

// Whatever the input, endless input too, a tool ends by itself: 0, or 1
// with one line naming it.
TEST_P(OddInputTest, EndsWithZeroOrOneLine) {
  const auto& [command, input] = GetParam();
  kit::TempDir dir;
  LayOut(dir, {{"input", input.input}});
  // Killed after that long, the run ends with minus the signal's number.
  kit::ProgramRun run = kit::RunProgram(Binary(command.tool), command.arguments,
                                        kit::Start{.directory = dir.path(), .timeoutSeconds = 60});
  ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << "exit " << run.exitCode << ": " << run.err;
  if (run.exitCode == 0) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_EQ(run.err.rfind(command.tool + std::string(": input: "), 0), 0u) << run.err;
    EXPECT_EQ(kit::Lines(run.err).size(), 1u) << run.err;
  }
}

const Command kCommands[] = {
    {.name = "Makebbs", .tool = "makebbs", .arguments = {"input", "BBS"}},
    {.name = "Show", .tool = "showbulletin", .arguments = {"input"}},
    {.name = "ShowPlain", .tool = "showbulletin", .arguments = {"--plain", "input"}},
    {.name = "ShowHtml", .tool = "showbulletin", .arguments = {"--html", "input"}},
    {.name = "ShowPng", .tool = "showbulletin", .arguments = {"--png", "-o", "out.png", "input"}},
};

const OddInput kOddInputs[] = {
    {.name = "Empty", .input = ""},
    {.name = "EveryByte", .input = EveryByte()},
    {.name = "Directory", .input = "/"},
    {.name = "DeviceNull", .input = "-> /dev/null"},
    {.name = "EndlessZeros", .input = "-> /dev/zero"},
    {.name = "LongLineWithoutAnEnd", .input = std::string(100000, '\\')},
    {.name = "CutColourCodes", .input = "\\y\r\\\r\n\\"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, OddInputTest,
                         testing::Combine(testing::ValuesIn(kCommands), testing::ValuesIn(kOddInputs)),
                         [](const testing::TestParamInfo<std::tuple<Command, OddInput>>& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

}  // namespace
