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
// Takes the one PreloadVoices read when there is one (waiting for it if need be), else
// reads the file now.
std::shared_ptr<engine::AudioClip> LoadVoice(const std::string& keyName);

// Starts reading every key's recording on a few worker threads, so that the main scene
// finds them decoded instead of reading 39 files one after the other while the user
// waits for the keyboard. Main thread; the workers only read and decode, every line
// about a file that cannot be read is still said by LoadVoice. Calling it again first
// waits for the earlier workers.
void PreloadVoices();

}  // namespace scenes
