// The contract of services/memory.h: heap blocks of their own, and word
// stores that start at 0 every time.
#include "platform/services/contract/cases.h"
#include "platform/services/memory.h"
#include "platform/text.h"

namespace contract {

namespace {

constexpr uint32_t kWords = 100000;  // 400 KB: beyond the program's segment on DOS
constexpr uint32_t kStride = 997;

bool Filled(const uint8_t* block, uint16_t bytes, uint8_t value) {
  for (uint16_t i = 0; i < bytes; ++i) {
    if (block[i] != value) return false;
  }
  return true;
}

// Every sampled word is 0, the last one included.
bool Zeroed(const WordStore& store) {
  bool zero = WordStoreGet(store, store.words - 1) == 0;
  for (uint32_t i = 0; i < store.words; i += kStride) zero = zero && WordStoreGet(store, i) == 0;
  return zero;
}

void Number(WordStore& store, uint32_t salt) {
  for (uint32_t i = 0; i < store.words; i += kStride) WordStorePut(store, i, i * 3 + salt);
  WordStorePut(store, store.words - 1, salt);
}

bool Numbered(const WordStore& store, uint32_t salt) {
  bool same = WordStoreGet(store, store.words - 1) == salt;
  for (uint32_t i = 0; i + 1 < store.words; i += kStride) same = same && WordStoreGet(store, i) == i * 3 + salt;
  return same;
}

}  // namespace

void HeapBlocksAreDistinct(const Environment&, Findings& found) {
  constexpr uint16_t kSizes[] = {1, 100, 1000};
  uint8_t* blocks[3] = {};
  for (uint8_t i = 0; i < 3; ++i) {
    blocks[i] = static_cast<uint8_t*>(HeapAlloc(kSizes[i]));
    found.True("a block", blocks[i] != nullptr);
    if (blocks[i] == nullptr) return;
    FillBytes(blocks[i], uint8_t(0x11 * (i + 1)), kSizes[i]);
  }
  bool kept = true;
  for (uint8_t i = 0; i < 3; ++i) kept = kept && Filled(blocks[i], kSizes[i], uint8_t(0x11 * (i + 1)));
  found.True("each keeps its bytes", kept);
  for (uint8_t i = 3; i-- > 0;) HeapFree(blocks[i], kSizes[i]);
  void* again = HeapAlloc(1000);
  found.True("a block once they are back", again != nullptr);
  if (again != nullptr) HeapFree(again, 1000);
}

void WordStoresStartZeroed(const Environment&, Findings& found) {
  WordStore large{}, small{};
  found.True("a large store", WordStoreCreate(large, kWords));
  found.True("a small store", WordStoreCreate(small, 1000));
  if (large.block == 0 || small.block == 0) return;
  found.Equal("its words", int32_t(large.words), int32_t(kWords));
  found.True("the large one zeroed", Zeroed(large));
  found.True("the small one zeroed", Zeroed(small));
  Number(large, 7);
  Number(small, 9);
  found.True("the large one's words", Numbered(large, 7));
  found.True("the small one's words", Numbered(small, 9));
  WordStoreRelease(small);
  WordStoreRelease(large);
  found.True("released", large.block == 0 && large.words == 0);
  found.True("a store again", WordStoreCreate(large, kWords));
  if (large.block == 0) return;
  found.True("zeroed again", Zeroed(large));
  WordStoreRelease(large);
}

}  // namespace contract
