// The desktop driver: a real window, touches, mouse and keys, the sound card and the
// microphone.
#pragma once

#include <string>

namespace app {

int RunDesktop(const std::string& dataDir);

// The smallest window the driver allows: at this size the black keys' labels and the
// bars' texts are still readable.
inline constexpr int kMinWindowW = 960;
inline constexpr int kMinWindowH = 540;

// One line on the console, "sonaris: LINE": what the desktop driver has to say.
void Say(const std::string& line);

}  // namespace app
