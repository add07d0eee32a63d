// The heap and the word stores, from the C library's allocator.
#include "platform/services/memory.h"

#include <stdlib.h>

namespace {

// Every store's memory; a store's block is its place here plus one, so that
// 0 means none. A deep walk holds many stores at once (its stack grows in
// chunks), so the table grows as they come.
uint32_t** stores;
size_t storeCount;

// A free place in the table, made when there is none; false when no memory is left for it.
bool FreePlace(size_t& place) {
  for (place = 0; place < storeCount; ++place) {
    if (stores[place] == nullptr) return true;
  }
  size_t count = storeCount == 0 ? 16 : storeCount * 2;
  auto* grown = static_cast<uint32_t**>(realloc(stores, count * sizeof *stores));
  if (grown == nullptr) return false;
  for (size_t i = storeCount; i < count; ++i) grown[i] = nullptr;
  stores = grown;
  storeCount = count;
  return true;
}

}  // namespace

void* HeapAlloc(uint16_t bytes) { return malloc(bytes == 0 ? 1 : bytes); }

void HeapFree(void* block, uint16_t /*bytes*/) { free(block); }

bool WordStoreCreate(WordStore& store, uint32_t words) {
  store = WordStore{0, 0};
  size_t place = 0;
  if (!FreePlace(place)) return false;
  auto* memory = static_cast<uint32_t*>(calloc(words == 0 ? 1 : words, sizeof(uint32_t)));
  if (memory == nullptr) return false;
  stores[place] = memory;
  store = WordStore{uint32_t(place + 1), words};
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
