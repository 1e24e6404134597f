// The 39 reed-organ recordings, made at build time by tools/voicegen.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"

namespace scenes {

// The directory holding <key>.wav: $SONARIS_VOICES_DIR, else voices/ beside the
// executable, else the build tree's.
std::string VoicesDirectory();
// The key's recording, or null (with an engine error line) when it cannot be read.
std::shared_ptr<engine::AudioClip> LoadVoice(const std::string& keyName);

}  // namespace scenes
