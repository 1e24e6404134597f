// How the sound card's period is settled, the one step of opening the device that
// differs between builds (AudioPeriod.cpp natively, browser/AudioPeriod.cpp in the page).
#pragma once

#include <SDL.h>

namespace desktop {

// Opens the playback device for `want` (everything set but the period) and fills
// `obtained`; 0, with SDL's error set, when there is no device.
SDL_AudioDeviceID OpenAtSettledPeriod(SDL_AudioSpec& want, SDL_AudioSpec& obtained);

}  // namespace desktop
