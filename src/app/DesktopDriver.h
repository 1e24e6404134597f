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
  // Seconds of silence, with nothing in use (no voice, no take of the instrument), after
  // which the sound card is closed until the next sound.
  double soundSleepAfter = 10.0;
};

// The app's log goes to kLogFileName in the data directory (rotated at
// engine::LogFile::kDefaultCap); with `verbose` to stdout as well.
int RunDesktop(const std::string& dataDir, const DesktopProbe& probe = {}, bool verbose = false);
inline constexpr const char* kLogFileName = "sonaris.log";

// The smallest window the driver allows, 640 x 360 held sideways or 360 x 640 upright:
// the smallest screen every control is laid out for. The minimum follows the window's
// shape (a square one counts as upright), so a window can be turned by resizing it.
inline constexpr int kMinWindowLong = 640;
inline constexpr int kMinWindowShort = 360;
struct PixelSize {
  int w = 0, h = 0;
};
PixelSize MinimumWindowFor(int w, int h);

}  // namespace app
