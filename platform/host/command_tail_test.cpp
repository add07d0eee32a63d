#include "platform/host/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/process.h"
#include "platform/program.h"
#include "tests/kit/case_name.h"

namespace {

struct TailCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string tail;
  std::string first;
};

class CommandTail : public testing::TestWithParam<TailCase> {};

TEST_P(CommandTail, IsMadeAsDosWouldKeepIt) {
  const TailCase& c = GetParam();
  std::vector<std::string> strings{"quorvex"};
  strings.insert(strings.end(), c.arguments.begin(), c.arguments.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  SetCommandTail(int(strings.size()), argv.data());

  Text tail, first;
  DosCommandTail(tail);
  FirstArgument(first);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(tail.bytes), tail.length), c.tail);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(first.bytes), first.length), c.first);
}

const std::string kLong(200, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandTail,
    testing::Values(
        TailCase{.name = "NoArguments", .arguments = {}, .tail = "", .first = ""},
        TailCase{.name = "OneArgument", .arguments = {"REPORT.TXT"}, .tail = " REPORT.TXT", .first = "REPORT.TXT"},
        TailCase{.name = "TwoArguments",
                 .arguments = {"C:\\BBS\\BLT\\STATES.TXT", "extra"},
                 .tail = " C:\\BBS\\BLT\\STATES.TXT extra",
                 .first = "C:\\BBS\\BLT\\STATES.TXT"},
        TailCase{.name = "NoQuotingAsOnDos", .arguments = {"two words", "x"}, .tail = " two words x", .first = "two"},
        // 126 is DOS's limit written out on its own, apart from limits.h on
        // purpose: a change there fails this case.
        TailCase{.name = "CutAt126Bytes",
                 .arguments = {kLong},
                 .tail = " " + kLong.substr(0, 125),
                 .first = kLong.substr(0, 125)}),
    kit::CaseName());

}  // namespace
