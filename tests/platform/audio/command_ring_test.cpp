// The lock-free hand-off from the main thread to the audio thread.
#include "platform/audio/CommandRing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace {

using engine::CommandRing;

TEST(CommandRing, FillsToCapacityAndEmptiesInOrder) {
  CommandRing<int, 8> ring;
  int v = -1;
  EXPECT_TRUE(ring.Empty());
  EXPECT_FALSE(ring.Pop(v));
  // Several rounds, so the indices wrap around the storage.
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(ring.Push(round * 100 + i));
    EXPECT_FALSE(ring.Push(-1)) << "full";
    EXPECT_FALSE(ring.Empty());
    for (int i = 0; i < 8; ++i) {
      ASSERT_TRUE(ring.Pop(v));
      EXPECT_EQ(v, round * 100 + i);
    }
    EXPECT_FALSE(ring.Pop(v));
    EXPECT_TRUE(ring.Empty());
    // Half-full rounds interleaved with pops.
    ASSERT_TRUE(ring.Push(1));
    ASSERT_TRUE(ring.Push(2));
    ASSERT_TRUE(ring.Pop(v));
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(ring.Pop(v));
    EXPECT_EQ(v, 2);
  }
}

// A payload wider than a machine word, so a torn copy would show.
struct Item {
  uint64_t seq = 0;
  uint64_t check = ~uint64_t{0};
  double value = 0;
};

TEST(CommandRing, ProducerAndConsumerThreadsMoveAMillionItemsInOrder) {
  constexpr uint64_t kCount = 1000000;
  static CommandRing<Item, 1024> ring;  // small, so both the full and empty ends are hit often
  std::thread producer([] {
    for (uint64_t i = 0; i < kCount;) {
      if (ring.Push(Item{i, ~i, static_cast<double>(i) * 0.5})) ++i;
      else std::this_thread::yield();
    }
  });
  uint64_t expected = 0;
  uint64_t bad = 0;
  while (expected < kCount) {
    Item item;
    if (!ring.Pop(item)) {
      std::this_thread::yield();
      continue;
    }
    if (item.seq != expected || item.check != ~expected || item.value != static_cast<double>(expected) * 0.5) ++bad;
    ++expected;
  }
  producer.join();
  EXPECT_EQ(bad, 0u);
  EXPECT_TRUE(ring.Empty());
}

}  // namespace
