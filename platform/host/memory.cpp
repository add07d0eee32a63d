// The heap and the word stores, from the host's own allocator.
#include "platform/services/memory.h"

#include <stdlib.h>

#include <vector>

namespace {
// A store's block is its place here plus one, so that 0 means none.
std::vector<uint32_t*> stores;
}  // namespace

void* HeapAlloc(uint16_t bytes) { return malloc(bytes == 0 ? 1 : bytes); }

void HeapFree(void* block, uint16_t /*bytes*/) { free(block); }

bool WordStoreCreate(WordStore& store, uint32_t words) {
  store = WordStore{0, 0};
  auto* memory = static_cast<uint32_t*>(calloc(words == 0 ? 1 : words, sizeof(uint32_t)));
  if (memory == nullptr) return false;
  size_t slot = 0;
  while (slot < stores.size() && stores[slot] != nullptr) ++slot;
  if (slot == stores.size()) stores.push_back(nullptr);
  stores[slot] = memory;
  store = WordStore{uint32_t(slot + 1), words};
  return true;
}

uint32_t WordStoreGet(const WordStore& store, uint32_t index) {
  if (store.block == 0 || index >= store.words) return 0;
  return stores[store.block - 1][index];
}

void WordStorePut(WordStore& store, uint32_t index, uint32_t value) {
  if (store.block == 0 || index >= store.words) return;
  stores[store.block - 1][index] = value;
}

void WordStoreRelease(WordStore& store) {
  if (store.block != 0) {
    free(stores[store.block - 1]);
    stores[store.block - 1] = nullptr;
  }
  store = WordStore{0, 0};
}
