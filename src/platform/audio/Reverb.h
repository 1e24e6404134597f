// Reverb: a feedback delay network of eight lines for the mixer's output, a room or a
// hall. It runs in the audio callback, so every buffer is part of the object (no
// allocation after construction), nothing locks, and decaying tails are flushed to
// exact zero instead of sinking into denormal numbers. A change of kind or level
// glides: the wet sound fades out, the lines are set for the new kind, and it fades
// in again, so switching never clicks. With the reverb off and its tail gone, Process
// costs nothing. Depends on the standard library only.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

class Reverb {
 public:
  enum class Kind : uint8_t { Off, Room, Hall };
  static constexpr int kLines = 8;
  static constexpr int kMaxDelay = 4096;  // frames per line: the hall's longest fits
  static constexpr int kSampleRate = 48000;

  Reverb();

  // wet: 0 .. 1, the level of the reverberated sound beside the dry one, which stays.
  void Set(Kind kind, float wet);
  Kind kind() const { return target_; }

  // Adds the wet sound to one stereo frame, in place.
  void ProcessFrame(float& left, float& right);
  // Nothing to add: off, faded out, and its lines are silent.
  bool Idle() const { return idle_; }

 private:
  void Configure(Kind kind);
  void Clear();

  std::array<std::array<float, kMaxDelay>, kLines> lines_{};
  std::array<int, kLines> length_{};
  std::array<int, kLines> at_{};
  std::array<float, kLines> feedback_{};
  std::array<float, kLines> damp_{};  // each line's one-pole low-pass state
  float damping_ = 0;
  float outputScale_ = 0;
  Kind target_ = Kind::Off;
  Kind current_ = Kind::Off;
  float wet_ = 0;
  float gain_ = 0;        // applied wet level, gliding towards the target
  float glide_ = 0;       // per-frame coefficient of that glide
  float feed_ = 0;        // how much of the input enters the lines: rises after a change of kind,
                          // so a sound already playing does not enter them as a step
  bool idle_ = true;
};

}  // namespace engine
