// MidiQueue: raw MIDI messages from one source (an input port, the scenario runner) on
// their way to the main loop. The producer is the source's own thread (RtMidi calls
// each port's callback on a thread of its own), the consumer the main loop at the start
// of a frame; between them sits the project's single-producer ring, so pushing never
// locks or allocates. Each source gets its own queue, which keeps every ring
// single-producer. Depends on CommandRing and the standard library.
//
//   MidiQueue q;
//   q.Push(bytes, 3, MidiQueue::Now());       // on the port's thread
//   MidiMessage m; while (q.Pop(m)) decode(m); // on the main thread
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "platform/audio/CommandRing.h"

namespace engine {

struct MidiMessage {
  // Enough for every channel and system-common message and a few running-status ones
  // after them; longer messages (system exclusive dumps) keep their first bytes.
  static constexpr size_t kMaxBytes = 20;
  uint8_t bytes[kMaxBytes] = {};
  uint8_t size = 0;
  bool truncated = false;  // the message was longer than kMaxBytes
  int64_t enqueuedNs = 0;  // steady clock when it entered the queue
};

class MidiQueue {
 public:
  static constexpr size_t kCapacity = 1024;

  // Producer side. False when the queue is full (the message is counted as dropped) or
  // empty.
  bool Push(const uint8_t* bytes, size_t size, int64_t enqueuedNs) {
    if (size == 0) return false;
    if (TryPush(bytes, size, enqueuedNs)) return true;
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  // The same for a producer that waits and tries again: a full queue counts nothing,
  // since nothing is lost.
  bool TryPush(const uint8_t* bytes, size_t size, int64_t enqueuedNs) {
    if (size == 0) return false;
    MidiMessage m;
    m.truncated = size > MidiMessage::kMaxBytes;
    m.size = static_cast<uint8_t>(m.truncated ? MidiMessage::kMaxBytes : size);
    for (size_t i = 0; i < m.size; ++i) m.bytes[i] = bytes[i];
    m.enqueuedNs = enqueuedNs;
    if (!ring_.Push(m)) return false;
    if (void (*ring)() = Bell().load(std::memory_order_acquire)) ring();
    return true;
  }

  // Rung after each message that enters any queue, on the producer's thread, so that a
  // loop asleep until its next frame plays the note at once. The desktop's loop sets it
  // (its ring never blocks); unset, nothing is rung.
  static void SetBell(void (*ring)()) { Bell().store(ring, std::memory_order_release); }

  // Consumer side.
  bool Pop(MidiMessage& m) { return ring_.Pop(m); }
  // Messages lost to a full queue since the last call (consumer side).
  uint64_t TakeDropped() { return dropped_.exchange(0, std::memory_order_relaxed); }

  static int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

 private:
  static std::atomic<void (*)()>& Bell() {
    static constinit std::atomic<void (*)()> bell{nullptr};
    return bell;
  }

  CommandRing<MidiMessage, kCapacity> ring_;
  std::atomic<uint64_t> dropped_{0};
};

}  // namespace engine
