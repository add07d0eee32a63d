#include "platform/bios.h"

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
