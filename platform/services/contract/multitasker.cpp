// The contract of services/multitasker.h on the machines it runs on: no
// multitasker answers its probe, and every release call returns.
#include "platform/services/contract/cases.h"
#include "platform/services/multitasker.h"

namespace contract {

void NoMultitaskerAnswers(const Environment&, Findings& found) {
  found.Equal("DESQview", ProbeDesqview(), 0xFF);
  uint8_t enhanced = ProbeWindowsEnhanced();
  found.True("Windows in enhanced mode", enhanced == 0x00 || enhanced == 0x80);
  found.True("Windows in standard mode", ProbeWindowsStandard() != 0x0000);
  found.Equal("DoubleDOS", ProbeDoubleDos(), 0x00);
  uint8_t release = ReleaseWindows();
  found.True("the release call: supported or not", release == 0x00 || release == 0x80);
  ReleaseDesqview();
  ReleaseDoubleDos();
  DoubleDosInvisibleCall();
  DosIdle();
  EnableInterrupts();
}

}  // namespace contract
