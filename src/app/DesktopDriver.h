// The desktop driver: a real window, touches, mouse and keys, the sound card and the
// microphone.
#pragma once

#include <functional>
#include <string>

#include "platform/desktop/AudioOutput.h"

namespace engine {
class MidiQueue;
}

namespace app {

// What a measurement (the latency bench) plugs into the running app; the app itself
// passes none.
struct DesktopProbe {
  // Sees every block the sound card plays, on the sound card's thread.
  desktop::AudioOutput::Tap soundTap = nullptr;
  // Called on the main thread once the MIDI keyboard is up, with a queue that plays as
  // one more MIDI port does; its producer is one thread of the caller's.
  std::function<void(engine::MidiQueue& queue)> midiSource;
};

int RunDesktop(const std::string& dataDir, const DesktopProbe& probe = {});

// The smallest window the driver allows: at this size the black keys' labels and the
// bars' texts are still readable.
inline constexpr int kMinWindowW = 960;
inline constexpr int kMinWindowH = 540;

}  // namespace app
