// The browser's sound out: SDL's Emscripten audio, a script processor of the Web Audio
// context, which takes periods of 256 frames and up (powers of two) only; 256 frames is
// 5.3 ms. The context starts once the page has had a tap (SDL resumes it then); a key
// pressed before that waits in the mixer's command ring and sounds once it starts.
#include "platform/desktop/AudioOutput.h"

#include "platform/audio/Mixer.h"

namespace desktop {

AudioOutput::~AudioOutput() { Close(); }

void SDLCALL AudioOutput::Callback(void* userdata, Uint8* stream, int len) {
  // The format was fixed at open (only the period may change), so the buffer is float stereo.
  auto* self = static_cast<AudioOutput*>(userdata);
  auto* out = reinterpret_cast<float*>(stream);
  const int frames = len / static_cast<int>(sizeof(float) * engine::Mixer::kChannels);
  self->mixer_->Render(out, frames);
  if (self->tap_) self->tap_(out, frames);
}

bool AudioOutput::Open(engine::Mixer& mixer, std::string& error, Tap tap) {
  Close();
  mixer_ = &mixer;
  tap_ = tap;
  SDL_AudioSpec want{};
  want.freq = engine::Mixer::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = engine::Mixer::kChannels;
  want.callback = &AudioOutput::Callback;
  want.userdata = this;
  // SDL converts to the context's rate, so the callback sees exactly what the mixer writes.
  want.samples = kFallbackPeriodFrames;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &obtained_, 0);
  if (device_ == 0) {
    const char* why = SDL_GetError();
    error = (why && *why) ? why : "no audio device";
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOutput::Close() {
  if (device_ == 0) return;
  // Returns once the callback has finished for good, so the mixer may go after this.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

std::string AudioOutput::deviceDriver() const {
  const char* d = SDL_GetCurrentAudioDriver();
  return d ? d : "";
}

}  // namespace desktop
