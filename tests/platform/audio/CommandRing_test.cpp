// The lock-free hand-off between two threads: commands one at a time, samples in blocks.
#include "platform/audio/CommandRing.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(CommandRing, BlocksWrapAroundAndWhatDoesNotFitIsDroppedAndCounted) {
  CommandRing<float, 8> ring;
  float in[10];
  for (int i = 0; i < 10; ++i) in[i] = static_cast<float>(i);
  EXPECT_EQ(ring.Write(in, 5), 5u);
  float out[10] = {};
  EXPECT_EQ(ring.Read(out, 3), 3u);
  EXPECT_EQ(out[2], 2.0f);
  // Crosses the end of the storage, and only 6 of 10 fit.
  EXPECT_EQ(ring.Write(in, 10), 6u);
  EXPECT_EQ(ring.dropped(), 4u);
  EXPECT_EQ(ring.available(), 8u);
  EXPECT_EQ(ring.Read(out, 10), 8u);
  const float expected[] = {3, 4, 0, 1, 2, 3, 4, 5};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
  EXPECT_EQ(ring.Read(out, 10), 0u);
  // Single items and blocks are the same queue.
  ASSERT_TRUE(ring.Push(7.0f));
  EXPECT_EQ(ring.Write(in, 2), 2u);
  float v = 0;
  ASSERT_TRUE(ring.Pop(v));
  EXPECT_EQ(v, 7.0f);
  EXPECT_EQ(ring.Read(out, 10), 2u);
  EXPECT_EQ(out[1], 1.0f);
  // Clear forgets what waits; the next block starts clean.
  EXPECT_EQ(ring.Write(in, 4), 4u);
  ring.Clear();
  EXPECT_TRUE(ring.Empty());
  EXPECT_EQ(ring.Write(in + 6, 1), 1u);
  EXPECT_EQ(ring.Read(out, 10), 1u);
  EXPECT_EQ(out[0], 6.0f);
}

// A producer thread and the consumer see every sample once, in order (run under TSan too).
TEST(CommandRing, ProducerThreadHandsOverEveryBlockInOrder) {
  static CommandRing<float, 1024> ring;
  constexpr size_t kTotal = 200000;
  std::thread producer([] {
    float block[100];
    size_t next = 0;
    while (next < kTotal) {
      size_t n = std::min<size_t>(100, kTotal - next);
      for (size_t i = 0; i < n; ++i) block[i] = static_cast<float>(next + i);
      size_t put = 0;
      while (put < n) put += ring.Write(block + put, n - put);
      next += n;
    }
  });
  size_t seen = 0;
  float out[333];
  bool inOrder = true;
  while (seen < kTotal) {
    size_t n = ring.Read(out, 333);
    for (size_t i = 0; i < n; ++i) inOrder = inOrder && out[i] == static_cast<float>(seen + i);
    seen += n;
  }
  producer.join();
  EXPECT_TRUE(inOrder);
}

}  // namespace
