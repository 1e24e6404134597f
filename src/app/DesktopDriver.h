// The desktop driver: a real window, touches, mouse and keys, the sound card and the
// microphone.
#pragma once

#include <string>

namespace app {

int RunDesktop(const std::string& dataDir);

}  // namespace app
