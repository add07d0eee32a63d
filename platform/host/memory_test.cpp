#include "platform/services/memory.h"

#include <gtest/gtest.h>

namespace {

TEST(WordStore, StartsZeroedEveryTimeAndHoldsItsWords) {
  constexpr uint32_t kWords = 1000000;
  for (int round = 0; round < 2; ++round) {
    WordStore store;
    ASSERT_TRUE(WordStoreCreate(store, kWords));
    EXPECT_EQ(WordStoreGet(store, 0), 0u);
    EXPECT_EQ(WordStoreGet(store, kWords - 1), 0u);
    WordStorePut(store, 0, 0xDEADBEEF);
    WordStorePut(store, kWords - 1, 7);
    EXPECT_EQ(WordStoreGet(store, 0), 0xDEADBEEFu);
    EXPECT_EQ(WordStoreGet(store, kWords - 1), 7u);
    WordStoreRelease(store);
    EXPECT_EQ(store.block, 0u);
  }
}

}  // namespace
