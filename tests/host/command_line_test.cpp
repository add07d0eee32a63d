// quorvex as a Linux command: --help and --version, each alone, are answered
// on standard output before any file is opened (where it cannot take them,
// one line on standard error says so); every other command line is the DOS
// program's, whose first argument names the bulletin.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/kit/case_name.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tools/bbsimage/bbs_image.h"
#include "tools/bbsimage/bbs_writer.h"
#include "tools/bbsimage/user_tree.h"

namespace {

struct CommandLine {
  const char* name;
  std::vector<std::string> arguments;
  const char* answer;    // what standard output starts with; nullptr for a bulletin
  const char* bulletin;  // the file written instead
};

class QuorvexCommandLine : public testing::TestWithParam<CommandLine> {};

TEST_P(QuorvexCommandLine, AnswersAloneOrWritesTheBulletin) {
  const CommandLine& c = GetParam();
  kit::TempDir dir;
  bbsimage::Bbs bbs;
  bbs.config.dataPath = "";
  bbs.nodes = bbsimage::NodesBytes(1);  // a run that opens the files makes it longer
  bbs.users = bbsimage::MakeUserFile({"Denver,CO"}, bbsimage::Shape::Balanced);
  bbsimage::WriteBbs(bbs, dir.path(), dir.path());
  const std::map<std::string, std::string> before = dir.Snapshot();

  kit::ProgramRun run = kit::RunProgram(QUORVEX_BINARY, c.arguments, dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  if (c.answer != nullptr) {
    EXPECT_EQ(run.out.rfind(c.answer, 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");  // no console line: the program never ran
    EXPECT_EQ(dir.Snapshot(), before);
  } else {
    EXPECT_EQ(run.out, "");
    std::vector<uint8_t> bulletin = dir.Read(c.bulletin);
    EXPECT_EQ(std::count(bulletin.begin(), bulletin.end(), '\n'), 24);
    EXPECT_NE(dir.Read("NODES.SL2"), bbsimage::NodesBytes(1));
  }
}

const CommandLine kCommandLines[] = {
    {.name = "Help", .arguments = {"--help"}, .answer = "usage: quorvex REPORTFILE\n", .bulletin = nullptr},
    {.name = "Version",
     .arguments = {"--version"},
     .answer = "quorvex (QUORVEX) " QUORVEX_VERSION "\n",
     .bulletin = nullptr},
    {.name = "HelpWithAnotherArgument", .arguments = {"--help", "STATES.TXT"}, .answer = nullptr, .bulletin = "--help"},
    {.name = "VersionAfterTheBulletin",
     .arguments = {"STATES.TXT", "--version"},
     .answer = nullptr,
     .bulletin = "STATES.TXT"},
    {.name = "ShortHelp", .arguments = {"-h"}, .answer = nullptr, .bulletin = "-h"},
    {.name = "HelpInCapitals", .arguments = {"--HELP"}, .answer = nullptr, .bulletin = "--HELP"},
    {.name = "VersionWithAValue", .arguments = {"--version=1"}, .answer = nullptr, .bulletin = "--version=1"},
};

INSTANTIATE_TEST_SUITE_P(Arguments, QuorvexCommandLine, testing::ValuesIn(kCommandLines), kit::CaseName());

extern "C" char** environ;

// Standard output as the answer finds it: closed, a full disk, a pipe whose reader has gone.
enum class Output { Closed, Full, NoReader };

struct FailedOutput {
  const char* name;
  const char* argument;
  Output output;
  int exitCode;
  const char* why;
};

void PrintTo(const FailedOutput& c, std::ostream* out) { *out << c.name; }

const FailedOutput kFailedOutputs[] = {
    {"VersionOnAFullDisk", "--version", Output::Full, 101, "No space left on device"},
    {"HelpClosed", "--help", Output::Closed, 162, "Bad file descriptor"},
    {"VersionWithoutAReader", "--version", Output::NoReader, 162, "Broken pipe"},
};

class AnswerNotTaken : public testing::TestWithParam<FailedOutput> {};

TEST_P(AnswerNotTaken, IsOneLineOnStandardErrorAndADocumentedCode) {
  const FailedOutput& c = GetParam();
  std::string program = QUORVEX_BINARY;
  std::string argument = c.argument;
  kit::ProgramRun run = kit::RunInNewSession([&] {
    int fds[2];
    if (c.output == Output::Closed) close(STDOUT_FILENO);
    if (c.output == Output::Full && dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO) < 0) return 126;
    if (c.output == Output::NoReader && (pipe(fds) != 0 || dup2(fds[1], STDOUT_FILENO) < 0 || close(fds[0]) != 0))
      return 126;
    char* argv[] = {program.data(), argument.data(), nullptr};
    execve(program.c_str(), argv, environ);
    return 127;
  });
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  EXPECT_EQ(run.err, std::string("quorvex: cannot write to standard output: ") + c.why + "\n");
}

INSTANTIATE_TEST_SUITE_P(Outputs, AnswerNotTaken, testing::ValuesIn(kFailedOutputs), kit::CaseName());

}  // namespace
