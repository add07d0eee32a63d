// The heap inside the program's segment, and word stores in the conventional
// memory beyond it.
#include "platform/services/memory.h"

#include "platform/dos/backend.h"

extern "C" uint8_t __bss_end[];

namespace {

constexpr uint16_t kSegmentParagraphs = 0x1000;  // the whole 64 KB; DOS does not guard the stack
constexpr uint16_t kStackBytes = 8192;
constexpr uint16_t kWordsPerChunk = 0x4000;  // one 64 KB window of words

// The heap grows up from the end of BSS towards the stack. Blocks are given
// back in the reverse order of their allocation, as the program does.
uint16_t heapTop;
uint16_t heapLimit;

uint16_t StackPointer() {
  uint16_t sp;
  asm volatile("movw %%sp, %0" : "=r"(sp));
  return sp;
}

void ZeroParagraphs(uint16_t segment, uint32_t words) {
  while (words != 0) {
    uint32_t chunk = words < kWordsPerChunk ? words : kWordsPerChunk;
    uint32_t count = chunk;
    asm volatile(
        "movw %w[segment], %%es\n\txorl %%eax, %%eax\n\txorw %%di, %%di\n\trep stosl\n\t"
        "pushw %%ds\n\tpopw %%es"
        : "+c"(count)
        : [segment] "r"(segment)
        : "eax", "edi", "memory");
    words -= chunk;
    segment = uint16_t(segment + kWordsPerChunk / 4);
  }
}

}  // namespace

void MemoryStartup() {
  Registers shrink{0x4A00, kSegmentParagraphs, 0, 0, 0, 0};
  DosCallWithEs(shrink, OwnSegment());
  heapTop = uint16_t((reinterpret_cast<uintptr_t>(__bss_end) + 3) & ~3u);
  heapLimit = uint16_t(StackPointer() - kStackBytes);
}

void* HeapAlloc(uint16_t bytes) {
  uint16_t size = uint16_t((bytes + 3) & ~3u);
  if (size < bytes || size > uint16_t(heapLimit - heapTop)) return nullptr;
  void* block = reinterpret_cast<void*>(uintptr_t(heapTop));
  heapTop = uint16_t(heapTop + size);
  return block;
}

void HeapFree(void* block, uint16_t bytes) {
  uint16_t at = uint16_t(reinterpret_cast<uintptr_t>(block));
  if (uint16_t(at + ((bytes + 3) & ~3u)) == heapTop) heapTop = at;
}

bool WordStoreCreate(WordStore& store, uint32_t words) {
  store.block = 0;
  store.words = 0;
  uint32_t paragraphs = words / 4 + 1;
  if (paragraphs > 0xFFFF) return false;
  Registers r{0x4800, paragraphs, 0, 0, 0, 0};
  if (DosCall(r) != 0) return false;
  store.block = r.ax & 0xFFFF;
  store.words = words;
  ZeroParagraphs(uint16_t(store.block), words);
  return true;
}

uint32_t WordStoreGet(const WordStore& store, uint32_t index) {
  return FarDword(uint16_t(store.block + (index >> 2)), uint16_t((index & 3) << 2));
}

void WordStorePut(WordStore& store, uint32_t index, uint32_t value) {
  PutFarDword(uint16_t(store.block + (index >> 2)), uint16_t((index & 3) << 2), value);
}

void WordStoreRelease(WordStore& store) {
  if (store.block != 0) {
    Registers r{0x4900, 0, 0, 0, 0, 0};
    DosCallWithEs(r, uint16_t(store.block));
  }
  store.block = 0;
  store.words = 0;
}
