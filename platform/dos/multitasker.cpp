#include "platform/services/multitasker.h"

#include "platform/dos/machine.h"

uint8_t ProbeDesqview() {
  Registers r{0x2B01, 0, 0x4445, 0x5351, 0, 0};
  Dos(r);
  return uint8_t(r.ax);
}

uint8_t ProbeWindowsEnhanced() {
  Registers r{0x1600, 0, 0, 0, 0, 0};
  Interrupt<0x2F>(r);
  return uint8_t(r.ax);
}

uint16_t ProbeWindowsStandard() {
  Registers r{0x4680, 0, 0, 0, 0, 0};
  Interrupt<0x2F>(r);
  return uint16_t(r.ax);
}

uint8_t ProbeDoubleDos() {
  Registers r{0xE400, 0, 0, 0, 0, 0};
  Dos(r);
  return uint8_t(r.ax);
}

void DoubleDosInvisibleCall() {
  Registers r{0xEA00, 0, 0, 0, 0, 0};
  Dos(r);
}

void ReleaseDesqview() {
  Registers r{0x1000, 0, 0, 0, 0, 0};
  Interrupt<0x15>(r);
}

void ReleaseDoubleDos() {
  Registers r{0xEE01, 0, 0, 0, 0, 0};
  Dos(r);
}

uint8_t ReleaseWindows() {
  Registers r{0x1680, 0, 0, 0, 0, 0};
  Interrupt<0x2F>(r);
  return uint8_t(r.ax);
}

void DosIdle() {
  Registers r{0, 0, 0, 0, 0, 0};
  Interrupt<0x28>(r);
}

void EnableInterrupts() { asm volatile("sti"); }
