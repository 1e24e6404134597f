// Mixer: the sound voices of the engine and the code that mixes them into 48000 Hz
// stereo. The main thread creates and steers voices; Render runs on the audio thread
// (the sound card's callback) or, headless, on the main thread after each frame.
// The two sides meet only through a lock-free command ring and a few atomics, and
// Render never locks, allocates, frees, logs or does I/O.
//
// Each voice plays one clip, resampled by pitch x clip rate / 48000 with linear
// interpolation; mono clips go to both channels, stereo clips keep left and right
// (of more channels, the first two are used). Stop and a restart of a sounding voice
// fade the old sound out over kDeclickFrames so neither clicks. The sum passes a
// master gain and a look-ahead peak limiter, so the output never leaves [-1, 1].
// The audio thread must be stopped before the mixer is destroyed, and Render must be
// called regularly (the driver renders silence when there is no sound card), since
// the audio side is what lets replaced clips go. Depends on the standard library only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"

namespace engine {

class Mixer {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;
  static constexpr int kMaxVoices = 256;

  // 3 ms: short enough to count as "at once", long enough not to click.
  static constexpr int kDeclickFrames = kSampleRate * 3 / 1000;
  // The limiter looks this far ahead, so every sound leaves the mixer this much later.
  static constexpr int kLimiterDelayFrames = 64;
  // Headroom before the limiter: one or two voices at ordinary levels pass untouched.
  static constexpr float kMasterGain = 0.8f;
  // Peaks above this are pulled down by the limiter (after kMasterGain).
  static constexpr float kLimiterThreshold = 0.9f;
  static constexpr float kMinPitch = 0.01f;
  static constexpr float kMaxPitch = 64.0f;

  Mixer();
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // ---- main thread only ----
  int CreateVoice();  // voice id, -1 when none is left
  void DestroyVoice(int voice);
  void SetClip(int voice, std::shared_ptr<const AudioClip> clip);  // also stops it
  void Play(int voice);  // from the beginning of its clip; restarts a sounding voice
  void Stop(int voice);  // at once (only the declick ramp follows)
  void SetPitch(int voice, float pitch);    // speed factor, clamped to [kMinPitch, kMaxPitch]
  void SetVolume(int voice, float volume);  // clamped to 0..1
  void SetLoop(int voice, bool loop);
  // True right after Play, false right after Stop, and false once the audio side has
  // reached the end of a clip that does not loop.
  bool IsPlaying(int voice) const;
  // Once a frame: frees the clips the audio side has let go of and hands on commands
  // that did not fit into the ring.
  void CollectGarbage();

  // ---- audio thread (or the headless driver) only ----
  // Writes `frames` interleaved stereo frames at kSampleRate.
  void Render(float* out, int frames);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
