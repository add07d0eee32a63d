#include "platform/program.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "platform/services/errors.h"
#include "tests/kit/case_name.h"
#include "tests/kit/sim_fixture.h"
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

// The README's table of exit codes: each row's codes ("2", "129, 131, 143") and what it says of them.
std::map<std::string, std::string> ReadmeExitCodes() {
  std::istringstream readme(kit::ReadSourceFile("README.md"));
  std::string line;
  while (std::getline(readme, line) && line != "### Exit codes") {}
  while (std::getline(readme, line) && line.rfind("|", 0) != 0) {}
  std::map<std::string, std::string> rows;
  for (int row = 0; line.rfind("|", 0) == 0; ++row, std::getline(readme, line)) {
    size_t split = line.find(" | ");
    if (row < 2 || split == std::string::npos || line.size() < split + 5) continue;  // the heading, the rule
    rows[line.substr(2, split - 2)] = line.substr(split + 3, line.size() - split - 5);
  }
  return rows;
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

TEST(ExitCodes, EachHasItsOwnRowInTheReadme) {
  std::map<std::string, std::string> rows = ReadmeExitCodes();
  for (int value = 0; value <= 255; ++value) {
    const char* meaning = ReadmeMeaning(ExitCode(value));
    if (meaning == nullptr) continue;
    auto row = rows.find(std::to_string(value));
    ASSERT_NE(row, rows.end()) << "no row of its own for exit code " << value;
    EXPECT_NE(row->second.find(meaning), std::string::npos) << value << ": " << row->second;
  }
}

// The rows of several codes are the run-time errors and the host's signals.
TEST(ExitCodes, EveryReadmeRowOfOneCodeIsAnExitCodeOrRuntimeError203) {
  std::map<std::string, std::string> rows = ReadmeExitCodes();
  ASSERT_FALSE(rows.empty());
  for (const auto& [codes, meaning] : rows) {
    if (codes.find(',') != std::string::npos) continue;
    int value = std::stoi(codes);
    if (value == ErrOutOfMemory) {
      EXPECT_EQ(meaning, "out of memory");
    } else {
      EXPECT_TRUE(value <= 255 && ReadmeMeaning(ExitCode(value)) != nullptr)
          << "exit code " << codes << " is no ExitCode";
    }
  }
}

}  // namespace
