// Memory the program asks for at run time.
#pragma once

#include <cstdint>

// A block inside the program's own data space; nullptr when none is free.
// Blocks are given back in the reverse order of their allocation.
void* HeapAlloc(uint16_t bytes);
void HeapFree(void* block, uint16_t bytes);

// A large array of 32-bit words outside the program's data segment (on DOS,
// conventional memory beyond the 64 KB segment). Reached only through these calls.
struct WordStore {
  uint32_t block;  // backend's own reference; 0 when nothing is held
  uint32_t words;
};

// Every word starts at 0. False when the memory cannot be had; the store is then empty.
bool WordStoreCreate(WordStore& store, uint32_t words);
uint32_t WordStoreGet(const WordStore& store, uint32_t index);
void WordStorePut(WordStore& store, uint32_t index, uint32_t value);
void WordStoreRelease(WordStore& store);
