// The sound card: an SDL2 audio device at the mixer's 48000 Hz, float stereo, with a
// 128-frame period (2.7 ms) where the device grants it and 256 frames where it does
// not, whose callback does nothing but Mixer::Render (no lock, allocation, log line or
// I/O there). Without a sound card Open fails with the reason and the app runs on
// silently. A card left quiet can be put to sleep: closed, so that no thread of ours
// wakes every period for silence, and opened again on the same mixer at the next
// sound. (The browser's twin, browser/AudioOutput.cpp, plays the same mixer through
// the page's AudioWorklet.)
#pragma once

#include <SDL.h>

#include <string>

namespace engine {
class Mixer;
}

namespace desktop {

class AudioOutput {
 public:
  static constexpr int kPeriodFrames = 128;
  static constexpr int kFallbackPeriodFrames = 256;

  AudioOutput() = default;
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Sees each block right after the mixer wrote it, on the sound card's thread, so it
  // must not lock, allocate or block. For measuring the whole app (the latency bench);
  // the app itself sets none.
  using Tap = void (*)(const float* block, int frames);

  // Starts playing `mixer`. The audio subsystem must be initialised. False, with the
  // reason in `error`, when there is no device to play on. obtained().samples says
  // which period the device runs.
  bool Open(engine::Mixer& mixer, std::string& error, Tap tap = nullptr);
  void Close();
  bool isOpen() const { return device_ != 0; }
  // Closes the device but keeps the mixer and tap that Open was given; from then on
  // the caller renders the mixer itself (into nothing) until Wake. In the browser this
  // does nothing: the page suspends its audio context after its own quiet spell.
  void Sleep();
  // Opens the sleeping device again, before the caller renders anything that should
  // be heard. False, with the reason, when the card is gone; it stays closed then.
  bool Wake(std::string& error);
  bool asleep() const { return asleep_; }
  // What the device gave us: rate, channels, frames per callback.
  const SDL_AudioSpec& obtained() const { return obtained_; }
  std::string deviceDriver() const;

 private:
  static void SDLCALL Callback(void* userdata, Uint8* stream, int len);
  bool OpenDevice(std::string& error);
  SDL_AudioDeviceID device_ = 0;
  bool asleep_ = false;
  SDL_AudioSpec obtained_{};
  engine::Mixer* mixer_ = nullptr;
  Tap tap_ = nullptr;
};

}  // namespace desktop
