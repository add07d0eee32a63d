#include "platform/dos/backend.h"

namespace {

struct SavedVector {
  uint8_t vector;
  uint16_t segment;
  uint16_t offset;
};

constexpr int kMaxHooked = 4;
SavedVector saved[kMaxHooked];
int hookedCount;

void SetVector(uint8_t vector, uint16_t segment, uint16_t offset) {
  asm volatile("pushw %%ds\n\tmovw %w1, %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(uint16_t(0x2500 | vector)), "r"(segment), "d"(offset)
               : "memory");
}

}  // namespace

void HookVector(uint8_t vector, void (*handler)()) {
  if (hookedCount == kMaxHooked) return;
  uint16_t segment;
  uint16_t offset;
  asm volatile("int $0x21\n\tmovw %%es, %0\n\tpushw %%ds\n\tpopw %%es"
               : "=r"(segment), "=b"(offset)
               : "a"(uint16_t(0x3500 | vector))
               : "memory");
  saved[hookedCount++] = SavedVector{vector, segment, offset};
  SetVector(vector, OwnSegment(), uint16_t(reinterpret_cast<uintptr_t>(handler)));
}

void RestoreVectors() {
  while (hookedCount > 0) {
    const SavedVector& old = saved[--hookedCount];
    SetVector(old.vector, old.segment, old.offset);
  }
}
