// The 39 reed-organ recordings, made at build time by tools/voicegen.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"

namespace engine {
class AudioSource;
}

namespace scenes {

// The directory holding <key>.wav: $SONARIS_VOICES_DIR, else voices/ beside the
// executable, else the build tree's.
std::string VoicesDirectory();
// The key's recording, or null (with an engine error line) when it cannot be read.
std::shared_ptr<engine::AudioClip> LoadVoice(const std::string& keyName);

// A key's voice as the harmonium plays it: its recording, looping for as long as the
// key is held; drawing on the shared bellows; an attack that takes longer the lower
// the reed (170 ms to full level at C3, 40 ms at D6, within 1 dB of it after some
// 65 ms and 25 ms); and a short ring-down (30 ms) when the pallet closes.
void SetUpKeyVoice(engine::AudioSource& voice, const std::string& keyName);

}  // namespace scenes
