// DOS's date and time (interrupt 21h) and the BIOS tick count.
#include "platform/services/clocks.h"

#include "platform/dos/machine.h"

namespace {
constexpr uint16_t kBiosData = 0x40;
constexpr uint16_t kTickCount = 0x6C;
}  // namespace

uint8_t BiosTimeOfDay(uint32_t& ticks) {
  Registers r{0x0000, 0, 0, 0, 0, 0};
  Interrupt<0x1A>(r);
  ticks = ((r.cx & 0xFFFF) << 16) | (r.dx & 0xFFFF);
  return uint8_t(r.ax);
}

uint32_t BiosTickCounter() {
  uint16_t low = FarWord(kBiosData, kTickCount);
  uint16_t high = FarWord(kBiosData, kTickCount + 2);
  return uint32_t(high) << 16 | low;
}

void DosGetDate(uint16_t& year, uint8_t& month, uint8_t& day) {
  Registers r{0x2A00, 0, 0, 0, 0, 0};
  Dos(r);
  year = uint16_t(r.cx);
  month = uint8_t(r.dx >> 8);
  day = uint8_t(r.dx);
}

uint8_t DosSetDate(uint16_t year, uint8_t month, uint8_t day) {
  Registers r{0x2B00, 0, year, uint32_t(month << 8 | day), 0, 0};
  Dos(r);
  return uint8_t(r.ax);
}

uint8_t DosTimeHundredths() {
  Registers r{0x2C00, 0, 0, 0, 0, 0};
  Dos(r);
  return uint8_t(r.dx);
}
