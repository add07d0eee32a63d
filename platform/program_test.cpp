#include "platform/program.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/kit/case_name.h"
#include "tests/kit/sim_fixture.h"

namespace {

std::string order;
void HookA() { order += "A"; }
void HookB() { order += "B"; }
void HookHalting() {
  order += "H";
  Halt(7);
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
    Halt(3);
  });
  EXPECT_EQ(order, "HBA");
  EXPECT_EQ(out.exitCode, 7);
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

}  // namespace
