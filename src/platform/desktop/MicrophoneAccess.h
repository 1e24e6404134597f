// The microphone's permission as the platform keeps it, one back end per build. The
// desktop asks no one: its microphone is allowed. The browser asks the user
// (getUserMedia) and keeps the answer per site (platform/browser/MicrophoneAccess.cpp).
#pragma once

#include <optional>

namespace desktop {

// Whether the user is asked at all; false: the microphone is allowed.
bool MicrophoneAsksUser();
// Whether the microphone is allowed now (the site's standing answer, in a browser).
bool MicrophoneAllowed();
// Puts the question to the user; MicrophoneAnswer gives the answer once it came.
void AskForMicrophone();
std::optional<bool> MicrophoneAnswer();

}  // namespace desktop
