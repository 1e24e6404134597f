// CommandRing: a single-producer, single-consumer lock-free ring of fixed power-of-two
// capacity. It is how the main thread hands voice commands to the audio thread: Push
// and Pop never lock or allocate, so the audio callback can drain it safely. One
// thread may Push and one other thread may Pop. Depends on the standard library only.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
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

  // Exact when called from either end while the other is idle; otherwise a snapshot.
  bool Empty() const {
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
  }

 private:
  static constexpr size_t kMask = Capacity - 1;
  // Producer and consumer indices on separate cache lines so the two threads do not
  // fight over one line; each side caches the other's index to touch it less often.
  alignas(64) std::atomic<size_t> head_{0};
  size_t tailCache_ = 0;  // consumer's view of tail_
  alignas(64) std::atomic<size_t> tail_{0};
  size_t headCache_ = 0;  // producer's view of head_
  alignas(64) std::array<T, Capacity> items_{};
};

}  // namespace engine
