#include "platform/program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/services/errors.h"
#include "tests/kit/case_name.h"
#include "tests/kit/sim_fixture.h"
#include "tests/kit/source_tree.h"
#include "tests/kit/temp_dir.h"

namespace {

std::string order;
void HookA() { order += "A"; }
void HookB() { order += "B"; }
void HookHalting() {
  order += "H";
  Halt(ExitCode::SharedFileFailure);
}

class ProcessTest : public kit::SimTest {
 protected:
  void SetUp() override {
    kit::SimTest::SetUp();
    order.clear();
  }
};

TEST_F(ProcessTest, HooksRunLastFirstOnceEachEvenWhenOneEndsTheProgramAgain) {
  sim::Outcome out = machine().Run([] {
    AddExitHook(HookA);
    AddExitHook(HookB);
    AddExitHook(HookA);  // already there: keeps its first place
    AddExitHook(HookHalting);
    Halt(ExitCode::Done);
  });
  EXPECT_EQ(order, "HBA");
  EXPECT_EQ(out.exitCode, 2);
}

TEST_F(ProcessTest, RuntimeErrorRunsHooksThenWritesItsLineAndEndsWithTheNumber) {
  sim::Outcome out = machine().Run([] {
    AddExitHook(HookA);
    RuntimeError(5, SiteRefreshCloseFresh);
  });
  EXPECT_EQ(order, "A");
  EXPECT_EQ(machine().StandardOutput(), "Runtime error 005 at 0021:0005.\r\n");
  EXPECT_EQ(out.exitCode, 5);
}

// A ninth hook would be forgotten; the run stops instead.
TEST_F(ProcessTest, AHookBeyondTheTableIsRuntimeError203) {
  static std::string ran;
  ran.clear();
  static void (*const kHooks[])() = {
      [] { ran += "1"; }, [] { ran += "2"; }, [] { ran += "3"; }, [] { ran += "4"; }, [] { ran += "5"; },
      [] { ran += "6"; }, [] { ran += "7"; }, [] { ran += "8"; }, [] { ran += "9"; },
  };
  sim::Outcome out = machine().Run([] {
    for (auto hook : kHooks) AddExitHook(hook);
  });
  EXPECT_EQ(out.exitCode, 203);
  EXPECT_EQ(machine().StandardOutput(), "Runtime error 203 at 0001:0003.\r\n");
  EXPECT_EQ(ran, "87654321");
}

struct TailCase {
  const char* name;
  std::string tail, argument;
};

const TailCase kTails[] = {
    {.name = "OneArgument", .tail = " REPORT.TXT", .argument = "REPORT.TXT"},
    {.name = "PathAndMore", .tail = "   C:\\BLT\\STATES.TXT  extra", .argument = "C:\\BLT\\STATES.TXT"},
    {.name = "ControlBytesSeparate", .tail = "\t\x01REPORT\x1FNEXT", .argument = "REPORT"},
    {.name = "QuotesAreNotSpecial", .tail = " \"two words\"", .argument = "\"two"},
    {.name = "EmptyTail", .tail = "", .argument = ""},
    {.name = "OnlySpaces", .tail = "    ", .argument = ""},
};

class FirstArgumentTest : public kit::SimTest, public testing::WithParamInterface<TailCase> {};

TEST_P(FirstArgumentTest, IsTheFirstRunOfBytesAboveSpace) {
  machine().SetCommandTail(GetParam().tail);
  Text argument;
  machine().Run([&] { FirstArgument(argument); });
  EXPECT_EQ(std::string(argument.bytes, argument.bytes + argument.length), GetParam().argument);
}

INSTANTIATE_TEST_SUITE_P(Tails, FirstArgumentTest, testing::ValuesIn(kTails), kit::CaseName());

// Codes as a document lists them: "2", "129, 131, 143", "151, 153-161".
std::set<int> CodesIn(const std::string& list) {
  std::set<int> codes;
  std::istringstream items(list);
  for (std::string item; std::getline(items >> std::ws, item, ',');) {
    size_t dash = item.find('-');
    int first = std::stoi(item.substr(0, dash));
    int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
    for (int code = first; code <= last; ++code) codes.insert(code);
  }
  return codes;
}

// The README's table of exit codes: what it says of each code.
std::map<int, std::string> ReadmeExitCodes() {
  std::istringstream readme(kit::ReadSourceFile("README.md"));
  std::string line;
  while (std::getline(readme, line) && line != "### Exit codes") {}
  while (std::getline(readme, line) && line.rfind("|", 0) != 0) {}
  std::map<int, std::string> codes;
  for (int row = 0; line.rfind("|", 0) == 0; ++row, std::getline(readme, line)) {
    size_t split = line.find(" | ");
    if (row < 2 || split == std::string::npos || line.size() < split + 5) continue;  // the heading, the rule
    for (int code : CodesIn(line.substr(2, split - 2))) codes[code] = line.substr(split + 3, line.size() - split - 5);
  }
  return codes;
}

// The codes of quorvex(1)'s EXIT STATUS: each tag after a .TP there
// (".B 2", ".BR 151 \", \" 153 \\(en 161").
std::set<int> ManualPageExitCodes() {
  std::istringstream page(kit::ReadSourceFile("doc/man/quorvex.1.in"));
  std::string line;
  while (std::getline(page, line) && line != ".SH EXIT STATUS") {}
  std::set<int> codes;
  while (std::getline(page, line) && line.rfind(".SH ", 0) != 0) {
    if (line != ".TP" || !std::getline(page, line)) continue;
    std::string tag;
    for (size_t at = line.find(' ') + 1; at < line.size(); ++at) {
      if (line.compare(at, 4, "\\(en") == 0) {
        tag += '-';
        at += 3;
      } else if (line[at] != '"' && line[at] != ' ') {
        tag += line[at];
      }
    }
    std::set<int> tagged = CodesIn(tag);
    codes.insert(tagged.begin(), tagged.end());
  }
  return codes;
}

// What the README says of each exit code. No default: an exit code added to
// the enum and not here does not compile.
#pragma GCC diagnostic error "-Wswitch"
const char* ReadmeMeaning(ExitCode code) {
  switch (code) {
    case ExitCode::Done: return "the report was written";
    case ExitCode::VersionMismatch: return "\"Version mismatch -- Please run CONFIG program\"";
    case ExitCode::SharedFileFailure: return "a shared-file failure";
    case ExitCode::Break: return "stopped by Ctrl-Break";
  }
  return nullptr;
}

// Every code the program ends with: an ExitCode, a run-time error (a DOS
// error number that a failed file or console operation answers, 150 plus a
// critical-error code, or one of the program's own), or, on Linux, 128 plus
// the number of a signal that can end it.
std::set<int> ProgramExitCodes() {
  std::set<int> codes;
  for (int value = 0; value <= 255; ++value) {
    if (ReadmeMeaning(ExitCode(value)) != nullptr) codes.insert(value);
  }
  const int kRuntimeErrors[] = {DosFileNotFound, DosPathNotFound, DosTooManyOpenFiles, DosAccessDenied,
                                ErrShortRead,    ErrShortWrite,   ErrNotOpen,          ErrOutOfMemory};
  codes.insert(std::begin(kRuntimeErrors), std::end(kRuntimeErrors));
  for (int code = CriticalErrorBase; code <= DosGeneralFailure; ++code) codes.insert(code);
  // SIGINT: a Ctrl-C once the program has given Ctrl-C back, on its way out.
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) codes.insert(128 + signal);
  return codes;
}

TEST(ExitCodes, EachExitCodeHasItsMeaningInTheReadme) {
  std::map<int, std::string> documented = ReadmeExitCodes();
  for (int value = 0; value <= 255; ++value) {
    const char* meaning = ReadmeMeaning(ExitCode(value));
    if (meaning == nullptr) continue;
    auto row = documented.find(value);
    ASSERT_NE(row, documented.end()) << "no row for exit code " << value;
    EXPECT_NE(row->second.find(meaning), std::string::npos) << value << ": " << row->second;
  }
}

// Each code the documents list, and only those, is one the program can end with.
TEST(ExitCodes, TheReadmeListsEveryCodeTheProgramEndsWith) {
  std::set<int> documented;
  for (const auto& [code, meaning] : ReadmeExitCodes()) documented.insert(code);
  EXPECT_EQ(documented, ProgramExitCodes());
}

TEST(ExitCodes, TheManualPageListsEveryCodeTheProgramEndsWith) { EXPECT_EQ(ManualPageExitCodes(), ProgramExitCodes()); }

}  // namespace
