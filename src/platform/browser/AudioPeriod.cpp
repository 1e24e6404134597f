// The browser's sound out: SDL's Emscripten audio, a script processor of the Web Audio
// context, which takes periods of 256 frames and up (powers of two) only; 256 frames is
// 5.3 ms. The context starts once the page has had a tap (SDL resumes it then); a key
// pressed before that waits in the mixer's command ring and sounds once it starts.
#include "platform/desktop/AudioPeriod.h"

#include "platform/desktop/AudioOutput.h"

namespace desktop {

SDL_AudioDeviceID OpenAtSettledPeriod(SDL_AudioSpec& want, SDL_AudioSpec& obtained) {
  // SDL converts to the context's rate, so the callback sees exactly what the mixer writes.
  want.samples = AudioOutput::kFallbackPeriodFrames;
  return SDL_OpenAudioDevice(nullptr, 0, &want, &obtained, 0);
}

}  // namespace desktop
