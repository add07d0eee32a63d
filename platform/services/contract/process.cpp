// The contract of services/process.h: the command tail, the environment and
// the DOS version.
#include "platform/services/contract/cases.h"
#include "platform/services/limits.h"
#include "platform/services/process.h"

namespace contract {

namespace {

bool TailIs(const Environment& machine, const char* tail) {
  machine.setCommandTail(tail);
  Text read;
  DosCommandTail(read);
  return TextEquals(read, tail);
}

}  // namespace

void CommandTail(const Environment& machine, Findings& found) {
  found.True("one argument", TailIs(machine, " REPORT.TXT"));
  found.True("two arguments", TailIs(machine, " C:\\BBS\\BLT\\STATES.TXT extra"));
  found.True("none", TailIs(machine, ""));
  char longest[kMaxTailLength + 1];
  longest[0] = ' ';
  for (uint8_t i = 1; i < kMaxTailLength; ++i) longest[i] = char('A' + i % 26);
  longest[kMaxTailLength] = 0;
  found.True("the longest", TailIs(machine, longest));
}

void EnvironmentVariables(const Environment&, Findings& found) {
  Text value;
  found.True("a variable that is set", DosEnvironment(kVariable, value));
  found.True("its value", TextEquals(value, kVariableValue));
  found.True("a variable that is not", !DosEnvironment("QVUNSET", value));
}

void VersionFive(const Environment&, Findings& found) {
  // DOS 5.00 on every machine the contract runs on: the simulated machine's
  // default, the Linux build's answer, DOSBox's.
  uint8_t major = 0, minor = 0;
  DosVersion(major, minor);
  found.Equal("major", major, 5);
  found.Equal("minor", minor, 0);
}

}  // namespace contract
