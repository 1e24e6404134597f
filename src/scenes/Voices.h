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
// Makes sure the voice file `path` (in VoicesDirectory) is there before it is read: the
// build's files always are; the browser makes each one the first time it is asked for.
void PrepareVoiceFile(const std::string& path);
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

// A key's voice as the harmonium plays it: its recording, looping for as long as the
// key is held; drawing on the shared bellows; an attack that takes longer the lower
// the reed (170 ms to full level at C3, 40 ms at D6, within 1 dB of it after some
// 65 ms and 25 ms); and a short ring-down (30 ms) when the pallet closes.
// Also gives the voice its two further reeds as layers, bass then upper, set up the same
// way and silent until the sound panel's stops or scale changer give them a recording.
void SetUpKeyVoice(engine::AudioSource& voice, const std::string& keyName);

// The banks of reeds: 0 bass (bass/<note>.wav, an octave below the note), 1 middle
// (<note>.wav), 2 upper (upper/<note>.wav), for the notes C2# to C7#.
// Returns the reed at once when it is loaded; otherwise starts loading it on a worker
// thread (once) and returns null: ask again on a later frame. A file that cannot be
// read is said once, with an engine error line, and stays null.
std::shared_ptr<engine::AudioClip> ReedVoice(int bank, const std::string& note);
// Headless runs keep in lockstep: ReedVoice then reads a reed at once, so that what a
// run plays never depends on how fast the machine reads files.
void LoadReedsAtOnce(bool atOnce);

}  // namespace scenes
