#include "platform/host/process.h"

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
    testing::Values(TailCase{"NoArguments", {}, "", ""},
                    TailCase{"OneArgument", {"REPORT.TXT"}, " REPORT.TXT", "REPORT.TXT"},
                    TailCase{"TwoArguments",
                             {"C:\\BBS\\BLT\\STATES.TXT", "extra"},
                             " C:\\BBS\\BLT\\STATES.TXT extra",
                             "C:\\BBS\\BLT\\STATES.TXT"},
                    TailCase{"NoQuotingAsOnDos", {"two words", "x"}, " two words x", "two"},
                    TailCase{"CutAt126Bytes", {kLong}, " " + kLong.substr(0, 125), kLong.substr(0, 125)}),
    kit::CaseName());

}  // namespace
