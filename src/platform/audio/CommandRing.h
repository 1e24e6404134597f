// CommandRing: a single-producer, single-consumer lock-free ring of fixed power-of-two
// capacity. It is how the main thread hands voice commands to the audio thread (one item
// at a time: Push, Pop) and how a capture thread hands microphone samples to the main
// thread (in blocks: Write, Read). No operation locks, allocates or blocks, so either end
// may sit in an audio callback. One thread may produce and one other thread may consume.
// Depends on the standard library only.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

template <class T, size_t Capacity>
class CommandRing {
  static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");
  static_assert(std::is_copy_assignable_v<T>, "ring items are copied in and out");

 public:
  static constexpr size_t capacity() { return Capacity; }

  // Producer side; false when the ring is full (the item is not stored).
  bool Push(const T& item) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - headCache_ == Capacity) {
      headCache_ = head_.load(std::memory_order_acquire);
      if (tail - headCache_ == Capacity) return false;
    }
    items_[tail & kMask] = item;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Consumer side; false when the ring is empty.
  bool Pop(T& item) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tailCache_) {
      tailCache_ = tail_.load(std::memory_order_acquire);
      if (head == tailCache_) return false;
    }
    item = items_[head & kMask];
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  // Producer side, a block at once: stores as many of `count` items as fit and returns
  // how many. What does not fit is dropped and counted (a capture thread cannot wait).
  size_t Write(const T* items, size_t count) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (Capacity - (tail - headCache_) < count) headCache_ = head_.load(std::memory_order_acquire);
    const size_t n = std::min(count, Capacity - (tail - headCache_));
    if (n < count) dropped_.fetch_add(count - n, std::memory_order_relaxed);
    const size_t at = tail & kMask;
    const size_t first = std::min(n, Capacity - at);
    std::copy_n(items, first, items_.data() + at);
    std::copy_n(items + first, n - first, items_.data());
    tail_.store(tail + n, std::memory_order_release);
    return n;
  }

  // Consumer side, a block at once: copies up to `max` items to `out`, returns how many.
  size_t Read(T* out, size_t max) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (tailCache_ - head < max) tailCache_ = tail_.load(std::memory_order_acquire);
    const size_t n = std::min(max, tailCache_ - head);
    const size_t at = head & kMask;
    const size_t first = std::min(n, Capacity - at);
    std::copy_n(items_.data() + at, first, out);
    std::copy_n(items_.data(), n - first, out + first);
    head_.store(head + n, std::memory_order_release);
    return n;
  }

  // Exact when called from either end while the other is idle; otherwise a snapshot.
  bool Empty() const {
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
  }
  // Items waiting; exact on the consumer side, a lower bound while the producer runs.
  size_t available() const {
    return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_relaxed);
  }
  // Items Write had to drop because the consumer fell behind.
  uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

  // Consumer side, only while no producer runs: forgets everything waiting.
  void Clear() {
    tailCache_ = tail_.load(std::memory_order_acquire);
    head_.store(tailCache_, std::memory_order_release);
  }

 private:
  static constexpr size_t kMask = Capacity - 1;
  // Producer and consumer indices on separate cache lines so the two threads do not
  // fight over one line; each side caches the other's index to touch it less often.
  alignas(64) std::atomic<size_t> head_{0};
  size_t tailCache_ = 0;  // consumer's view of tail_
  alignas(64) std::atomic<size_t> tail_{0};
  size_t headCache_ = 0;  // producer's view of head_
  std::atomic<uint64_t> dropped_{0};
  alignas(64) std::array<T, Capacity> items_{};
};

}  // namespace engine
