#include "bbsdata/multitasker.h"

#include "platform/calendar.h"
#include "platform/services/clocks.h"
#include "platform/services/process.h"
#include "platform/services/multitasker.h"

namespace {

MultitaskerKind multitaskerKind;
WaitMethod waitMethod;  // set from CONFIG.SL2 once it is loaded
bool releaseCallWorks;
uint8_t hostStatus;

constexpr uint8_t kOs2DosMajor = 20;
constexpr uint8_t kDoubleDosInvisible = 2;

bool midnightSeen;  // the last BIOS time-of-day reading carried the midnight flag

// Reads the clock of one wait method, in its own units.
using ClockReader = uint32_t (*)();
// The units that passed between two readings of that clock.
using ClockStep = uint32_t (*)(uint32_t previous, uint32_t current);

// A BIOS reading took the midnight flag from DOS, which would have moved its
// date on with it: the date moves on here instead.
void AdvanceDosDate() {
  uint16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  DosGetDate(year, month, day);
  ++day;
  if (day > DaysInMonth(year, month)) {
    day = 1;
    ++month;
  }
  if (month > 12) {
    month = 1;
    ++year;
  }
  DosSetDate(year, month, day);
}

void ReleaseTimeSlice() {
  if (multitaskerKind == MtDesqview) {
    ReleaseDesqview();
  } else if (multitaskerKind == MtDoubleDos) {
    ReleaseDoubleDos();
  } else if (!releaseCallWorks) {
    DosIdle();
  } else if (ReleaseWindows() != 0x00) {
    releaseCallWorks = false;
    DosIdle();
  }
  // Some hosts return with interrupts masked, which would stop the clock.
  EnableInterrupts();
}

uint32_t ReadBiosCall() {
  uint32_t ticks = 0;
  uint8_t flag = BiosTimeOfDay(ticks);
  midnightSeen = flag != 0;
  // The reading took the flag from DOS, which would have moved its date on with it.
  if (flag == 1) AdvanceDosDate();
  return uint16_t(ticks);
}

// Only the low 16 bits are kept, so the step is taken modulo 65,536: exact
// where the count passes a multiple of 65,536. At midnight the count drops
// from 1800B0h to 0, which modulo 65,536 looks like B0h ticks fewer than have
// passed; they are added back. Midnight shows by the flag or, when another
// program took the flag first, by the low bits falling by B0h or less (two
// readings of one wait never lie an hour apart). DOSBox's counts past 1800B0h
// never fall and count as they are.
uint32_t StepBiosCall(uint32_t previous, uint32_t current) {
  uint16_t step = uint16_t(current - previous);
  if (midnightSeen || step >= 0x10000 - (kTicksPerDay & 0xFFFF)) {
    step = uint16_t(step + (kTicksPerDay & 0xFFFF));
  }
  return step;
}

uint32_t ReadDosTime() { return DosTimeHundredths(); }

uint32_t StepDosTime(uint32_t previous, uint32_t current) {
  return current >= previous ? current - previous : (100 - previous) + current;
}

uint32_t ReadTickCounter() { return BiosTickCounter(); }

// A count below the previous one has restarted at midnight: the rest of the
// day and the new count have passed. A count that ran past the day's length
// before restarting (as no real BIOS does) is taken to have restarted at once.
uint32_t StepTickCounter(uint32_t previous, uint32_t current) {
  if (current >= previous) return current - previous;
  return (previous < kTicksPerDay ? kTicksPerDay - previous : 0) + current;
}

// Waits for the clock to change, without giving the slice away, then gives it
// away on every pass until the units passed since that change reach remaining.
void WaitOn(ClockReader read, ClockStep step, int32_t remaining) {
  uint32_t first = read();
  uint32_t previous = read();
  while (previous == first) previous = read();
  do {
    ReleaseTimeSlice();
    uint32_t current = read();
    remaining -= int32_t(step(previous, current));
    previous = current;
  } while (remaining > 0);
}

}  // namespace

void DetectMultitasker() {
  releaseCallWorks = true;
  waitMethod = WaitBiosCall;
  multitaskerKind = MtNone;

  if (ProbeDesqview() != 0xFF) multitaskerKind = MtDesqview;
  if (multitaskerKind == MtNone) {
    uint8_t answer = ProbeWindowsEnhanced();
    if (answer != 0x00 && answer != 0x80) multitaskerKind = MtWindowsEnhanced;
  }
  if (multitaskerKind == MtNone) {
    uint8_t major = 0;
    uint8_t minor = 0;
    DosVersion(major, minor);
    if (major == kOs2DosMajor) multitaskerKind = MtOs2;
  }
  if (multitaskerKind == MtNone && ProbeWindowsStandard() == 0x0000) multitaskerKind = MtWindowsStandard;
  if (multitaskerKind == MtNone && ProbeDoubleDos() != 0x00) multitaskerKind = MtDoubleDos;

  if (multitaskerKind == MtDoubleDos) {
    hostStatus = ProbeDoubleDos();
    if (hostStatus == kDoubleDosInvisible) DoubleDosInvisibleCall();
  }
}

MultitaskerKind DetectedMultitasker() { return multitaskerKind; }

void SetWaitMethod(WaitMethod method) { waitMethod = method; }

void WaitTicks(int16_t ticks) {
  switch (waitMethod) {
    case WaitBiosCall: WaitOn(ReadBiosCall, StepBiosCall, ticks); break;
    case WaitDosTime: WaitOn(ReadDosTime, StepDosTime, 5 * ticks + ticks / 2); break;
    case WaitTickCounter: WaitOn(ReadTickCounter, StepTickCounter, ticks); break;
    default: break;
  }
}
