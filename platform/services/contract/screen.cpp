// The contract of services/screen.h that a case can see: a Ctrl-Break is
// handed over once.
#include "platform/services/contract/cases.h"
#include "platform/services/screen.h"

namespace contract {

void BreakIsTakenOnce(const Environment& machine, Findings& found) {
  ScreenStartup();
  found.True("none before", !ScreenTakeBreak());
  machine.pressBreak();
  found.True("the break", ScreenTakeBreak());
  found.True("taken once", !ScreenTakeBreak());
  ScreenRestore();
}

}  // namespace contract
