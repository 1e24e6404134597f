// The desktop driver: a real window, touches, mouse and keys, the sound card and the
// microphone.
#pragma once

#include <string>

#include "platform/desktop/AudioOutput.h"

namespace app {

// `soundTap` sees every block the sound card plays (for measuring; the app passes none).
int RunDesktop(const std::string& dataDir, desktop::AudioOutput::Tap soundTap = nullptr);

// One line on the console, "sonaris: LINE": what the desktop driver has to say.
void Say(const std::string& line);

}  // namespace app
