#include "platform/desktop/AudioPeriod.h"

#include "platform/desktop/AudioOutput.h"

namespace desktop {

SDL_AudioDeviceID OpenAtSettledPeriod(SDL_AudioSpec& want, SDL_AudioSpec& obtained) {
  want.samples = AudioOutput::kPeriodFrames;
  // Only the period may change here, so we learn whether the device runs the short one;
  // SDL converts rate and format if the card wants others, so the callback always sees
  // exactly what the mixer writes.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device != 0 && obtained.samples != AudioOutput::kPeriodFrames) {
    // Not granted: the longer period, fixed, whatever the device runs underneath.
    SDL_CloseAudioDevice(device);
    want.samples = AudioOutput::kFallbackPeriodFrames;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &obtained, 0);
  }
  return device;
}

}  // namespace desktop
