// The desktop driver: a real window, touches, mouse and keys, the sound card and the
// microphone.
#pragma once

#include <string>

namespace app {

int RunDesktop(const std::string& dataDir);

// One line on the console, "sonaris: LINE": what the desktop driver has to say.
void Say(const std::string& line);

}  // namespace app
