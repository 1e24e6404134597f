// The sound card: an SDL2 audio device at the mixer's 48000 Hz, float stereo, with a
// 128-frame period (2.7 ms) where the device grants it and 256 frames where it does
// not, whose callback does nothing but Mixer::Render (no lock, allocation, log line or
// I/O there). Without a sound card Open fails with the reason and the app runs on
// silently. (The browser's twin, browser/AudioOutput.cpp, plays the same mixer through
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
  // What the device gave us: rate, channels, frames per callback.
  const SDL_AudioSpec& obtained() const { return obtained_; }
  std::string deviceDriver() const;

 private:
  static void SDLCALL Callback(void* userdata, Uint8* stream, int len);
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec obtained_{};
  engine::Mixer* mixer_ = nullptr;
  Tap tap_ = nullptr;
};

}  // namespace desktop
