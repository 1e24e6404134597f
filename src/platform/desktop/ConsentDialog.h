// The consent form as the desktop shows it: a dialog inside the window with the two
// answers. `answered` gets whether the user consented.
#pragma once

#include <functional>

namespace desktop {

void ShowConsentDialog(std::function<void(bool consented)> answered);

}  // namespace desktop
