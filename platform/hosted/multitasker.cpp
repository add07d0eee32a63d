// No DOS multitasker runs on Linux or on Windows itself: every probe answers
// "absent", and giving the time slice away gives the processor to the
// system for a moment.
#include "platform/services/multitasker.h"

#include "platform/hosted/sleep.h"

uint8_t ProbeDesqview() { return 0xFF; }
uint8_t ProbeWindowsEnhanced() { return 0x00; }
uint16_t ProbeWindowsStandard() { return 0x4680; }
uint8_t ProbeDoubleDos() { return 0x00; }
void DoubleDosInvisibleCall() {}
void ReleaseDesqview() {}
void ReleaseDoubleDos() {}

uint8_t ReleaseWindows() {
  SleepMilliseconds(1);
  return 0x00;
}

void DosIdle() { SleepMilliseconds(1); }
void EnableInterrupts() {}
