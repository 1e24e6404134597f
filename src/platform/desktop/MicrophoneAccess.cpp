/*
 * Gives fixed answers: permission is already granted, even before AskForMicrophone is called.
 */
#include "platform/desktop/MicrophoneAccess.h"

namespace desktop {

bool MicrophoneAsksUser() { return false; }
bool MicrophoneAllowed() { return true; }
void AskForMicrophone() {}
std::optional<bool> MicrophoneAnswer() { return true; }

}  // namespace desktop
