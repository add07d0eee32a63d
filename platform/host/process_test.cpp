#include "platform/host/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/process.h"
#include "platform/program.h"

namespace {

TEST(CommandTail, IsMadeAsDosWouldKeepIt) {
  const std::string kLong(200, 'x');
  const struct {
    std::vector<std::string> arguments;
    std::string tail;
    std::string first;
  } kCases[] = {
      {{}, "", ""},
      {{"REPORT.TXT"}, " REPORT.TXT", "REPORT.TXT"},
      {{"C:\\BBS\\BLT\\STATES.TXT", "extra"}, " C:\\BBS\\BLT\\STATES.TXT extra", "C:\\BBS\\BLT\\STATES.TXT"},
      {{"two words", "x"}, " two words x", "two"},  // no quoting, as on DOS
      {{kLong}, " " + kLong.substr(0, 125), kLong.substr(0, 125)},
  };
  for (const auto& c : kCases) {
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
}

}  // namespace
