// The program's heap and word stores, each with a limit the test can lower.
#include "platform/services/memory.h"
#include "platform/sim/state.h"

using namespace sim;

namespace {

constexpr uint32_t kRefused = 8;  // DOS: insufficient memory

std::vector<uint32_t>& StoreOf(const WordStore& store, uint32_t index) {
  auto& stores = CurrentState().wordStores;
  auto found = stores.find(store.block);
  if (found == stores.end()) Misuse("word store not held");
  if (index >= found->second.size()) Misuse("word store index " + std::to_string(index) + " out of range");
  return found->second;
}

}  // namespace

void* HeapAlloc(uint16_t bytes) {
  State& state = CurrentState();
  Event event{.call = Call::HeapAlloc, .bytes = bytes};
  Injected injected = Begin(event);
  void* block = nullptr;
  if (injected.code == 0 && state.heapUsed + bytes <= state.heapLimit) {
    std::vector<uint8_t> memory(bytes == 0 ? 1 : bytes);
    block = memory.data();
    state.heapBlocks[block] = std::move(memory);
    state.heapUsed += bytes;
  }
  event.result = block == nullptr ? kRefused : 0;
  End(event);
  return block;
}

void HeapFree(void* block, uint16_t bytes) {
  State& state = CurrentState();
  Event event{.call = Call::HeapFree, .bytes = bytes};
  Begin(event);
  auto found = state.heapBlocks.find(block);
  if (found == state.heapBlocks.end()) Misuse("freeing a block that is not held");
  if (found->second.size() != (bytes == 0 ? 1u : bytes)) Misuse("freeing a block with another size");
  state.heapBlocks.erase(found);
  state.heapUsed -= bytes;
  End(event);
}

bool WordStoreCreate(WordStore& store, uint32_t words) {
  State& state = CurrentState();
  Event event{.call = Call::WordStore, .words = words};
  Injected injected = Begin(event);
  store = {0, 0};
  if (injected.code == 0 && uint64_t(state.wordStoreUsed) + words <= state.wordStoreLimit) {
    store = {state.nextWordStore++, words};
    state.wordStores[store.block].assign(words, 0);
    state.wordStoreUsed += words;
  }
  event.result = store.block == 0 ? kRefused : 0;
  End(event);
  return store.block != 0;
}

uint32_t WordStoreGet(const WordStore& store, uint32_t index) { return StoreOf(store, index)[index]; }

void WordStorePut(WordStore& store, uint32_t index, uint32_t value) { StoreOf(store, index)[index] = value; }

void WordStoreRelease(WordStore& store) {
  State& state = CurrentState();
  Event event{.call = Call::WordStoreRelease, .words = store.words};
  Begin(event);
  if (store.block != 0) {
    auto found = state.wordStores.find(store.block);
    if (found == state.wordStores.end()) Misuse("releasing a word store that is not held");
    state.wordStoreUsed -= uint32_t(found->second.size());
    state.wordStores.erase(found);
  }
  store = {0, 0};
  End(event);
}
