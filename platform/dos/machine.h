// Software interrupts and far memory for the real-mode backend. Compiled code
// assumes ES = DS; FS is free, so every far access loads it itself.
#pragma once

#include <cstdint>

// The registers an interrupt takes and returns. 32 bits wide, so that the
// compiler assumes nothing about the upper halves a handler may change.
struct Registers {
  uint32_t ax, bx, cx, dx, si, di;
};

// Issues interrupt Vector; returns the carry flag. BP is saved around the
// call, since some BIOSes change it.
template <uint8_t Vector>
inline bool Interrupt(Registers& r) {
  bool carry;
  asm volatile("pushl %%ebp\n\tint %[vector]\n\tpopl %%ebp"
               : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
               : [vector] "i"(Vector)
               : "memory");
  return carry;
}

inline bool Dos(Registers& r) { return Interrupt<0x21>(r); }

// The same, with ES set for the call and put back to DS afterwards.
inline bool DosWithEs(Registers& r, uint16_t es) {
  bool carry;
  asm volatile("movw %[es], %%es\n\tint $0x21\n\tpushw %%ds\n\tpopw %%es"
               : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
               : [es] "rm"(es)
               : "memory");
  return carry;
}

inline uint8_t FarByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%w2), %0" : "=q"(value) : "r"(segment), "b"(offset));
  return value;
}

inline uint16_t FarWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%w2), %0" : "=r"(value) : "r"(segment), "b"(offset));
  return value;
}

inline uint32_t FarDword(uint16_t segment, uint16_t offset) {
  uint32_t value;
  asm volatile("movw %w1, %%fs\n\tmovl %%fs:(%w2), %0" : "=r"(value) : "r"(segment), "b"(offset));
  return value;
}

inline void PutFarDword(uint16_t segment, uint16_t offset, uint32_t value) {
  asm volatile("movw %w0, %%fs\n\tmovl %2, %%fs:(%w1)" : : "r"(segment), "b"(offset), "r"(value) : "memory");
}

// A pointer as DOS takes it in a register: an offset in the program's segment.
inline uint32_t Near(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }

// The program's own segment (the PSP's).
inline uint16_t OwnSegment() {
  uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}
