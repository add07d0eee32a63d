// The multitasking host the program runs under, and the polite wait.
#pragma once

#include <cstdint>

enum MultitaskerKind : uint8_t {
  MtNone = 0,
  MtDoubleDos = 1,
  MtDesqview = 2,
  MtWindowsStandard = 3,
  MtWindowsEnhanced = 4,
  MtOs2 = 5,
};

// The clock WaitTicks reads; any other value makes it return at once.
enum WaitMethod : uint8_t {
  WaitBiosCall = 0,
  WaitDosTime = 1,
  WaitTickCounter = 2,
};

// Start-up step: finds the host and waits by the BIOS time of day until the
// configuration says otherwise.
void DetectMultitasker();
MultitaskerKind DetectedMultitasker();
// The configured clock, from CONFIG.SL2.
void SetWaitMethod(WaitMethod method);
// Returns after about that many clock ticks, giving the time slice away meanwhile.
void WaitTicks(int16_t ticks);
