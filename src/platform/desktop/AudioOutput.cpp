#include "platform/desktop/AudioOutput.h"

#include "platform/audio/Mixer.h"
#include "platform/desktop/AudioPeriod.h"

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
  return OpenDevice(error);
}

bool AudioOutput::OpenDevice(std::string& error) {
  SDL_AudioSpec want{};
  want.freq = engine::Mixer::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = engine::Mixer::kChannels;
  want.callback = &AudioOutput::Callback;
  want.userdata = this;
  device_ = OpenAtSettledPeriod(want, obtained_);
  if (device_ == 0) {
    const char* why = SDL_GetError();
    error = (why && *why) ? why : "no audio device";
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOutput::Close() {
  asleep_ = false;
  if (device_ == 0) return;
  // Returns once the callback has finished for good, so the mixer may go after this
  // (or be rendered by the main thread while the card sleeps).
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void AudioOutput::Sleep() {
  if (device_ == 0) return;
  Close();
  asleep_ = true;
}

bool AudioOutput::Wake(std::string& error) {
  if (!asleep_) return isOpen();
  asleep_ = false;
  return OpenDevice(error);
}

std::string AudioOutput::deviceDriver() const {
  const char* d = SDL_GetCurrentAudioDriver();
  return d ? d : "";
}

}  // namespace desktop
