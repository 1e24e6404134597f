// Mixer: the sound voices of the engine and the code that mixes them into 48000 Hz
// stereo. The main thread creates and steers voices; Render runs on the audio thread
// (the sound card's callback) or, headless, on the main thread after each frame.
// The two sides meet only through a lock-free command ring and a few atomics, and
// Render never locks, allocates, frees, logs or does I/O.
//
// Each voice plays one clip, resampled by pitch x clip rate / 48000 with linear
// interpolation; mono clips go to both channels, stereo clips keep left and right
// (of more channels, the first two are used). A looping voice repeats its clip's loop
// region. A start can rise over an attack time (varied a little from press to press,
// the same way on every run); Stop and a restart of a sounding voice let the old
// sound ring down over the voice's release time (at least kDeclickFrames, so nothing
// clicks), while IsPlaying turns false at once. Voices on the bellows share one air
// supply: the more of them sound, the less each gets, and the gain glides there.
// The sum passes a master gain (times the player's volume), the reverb, and last a
// soft-knee limiter with a slow release, a safety net that delays nothing, so the
// output never leaves [-1, 1]. An output tap can hand the finished sound to the main
// thread (a take of the instrument). Only the voices that sound cost anything; 16-bit
// clips are converted as they are read.
// The audio thread must be stopped before the mixer is destroyed, and Render must be
// called regularly (the driver renders silence when there is no sound card), since
// the audio side is what lets replaced clips go. Depends on the standard library only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Reverb.h"

namespace engine {

class Mixer {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;
  // Room for the worst case of the app: every key with three banks and both couplers
  // (about 280 voices) and their ring-downs.
  static constexpr int kMaxVoices = 512;

  // 3 ms: short enough to count as "at once", long enough not to click.
  static constexpr int kDeclickFrames = kSampleRate * 3 / 1000;
  // Headroom before the limiter: one or two voices at ordinary levels pass untouched.
  static constexpr float kMasterGain = 0.8f;
  // Below the knee the limiter does nothing; above it the curve bends smoothly towards
  // the ceiling, which no output sample passes (after kMasterGain).
  static constexpr float kLimiterKnee = 0.8f;
  static constexpr float kLimiterCeiling = 0.97f;
  static constexpr float kLimiterReleaseSeconds = 0.5f;
  // With N voices on the bellows each sounds at N^-kBellowsExponent of its own level:
  // a chord still grows louder, but less than the plain sum (N uncorrelated reeds then
  // sound N^(1/2 - kBellowsExponent) times as loud as one: +7.6 dB for 10, +12.1 dB for
  // 39). The gain follows N with this time constant (95% of the way in 75 ms).
  static constexpr float kBellowsExponent = 0.12f;
  static constexpr float kBellowsGlideSeconds = 0.025f;
  // Each start's attack time is the set one times 1 +- up to this.
  static constexpr float kAttackVariation = 0.15f;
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
  // Time from a start to full level (0: at once); the level rises fast, then settles.
  void SetAttack(int voice, float seconds);
  // Ring-down after Stop or a restart; never shorter than kDeclickFrames.
  void SetRelease(int voice, float seconds);
  void SetBellows(int voice, bool onBellows);
  // True right after Play, false right after Stop, and false once the audio side has
  // reached the end of a clip that does not loop.
  bool IsPlaying(int voice) const;
  // True while any voice plays or the output tap is on: the sound may go on, or a take
  // keeps its time, even through a silence.
  bool InUse() const;
  // The whole output's volume, 0..1 (1: as mixed); it glides, so a change never clicks.
  void SetMasterVolume(float volume);
  // The reverb after the mix and before the limiter (wet 0..1).
  void SetReverb(Reverb::Kind kind, float wet);
  // While on, every rendered frame also goes, mixed to mono ((left + right) / 2) and
  // exactly as it leaves the mixer, into a ring the main thread reads: a take of the
  // instrument. Turning it on forgets what an earlier take left unread.
  void SetOutputTap(bool on);
  // Main thread: copies up to `max` tapped samples to `out`; returns how many.
  size_t ReadOutputTap(float* out, size_t max);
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
