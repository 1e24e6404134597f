// The desktop's share sheet: a dialog inside the window with what would be shared. The
// text and link go on the clipboard; an attached file can be shown in its folder (the
// app's data directory, nothing else).
#pragma once

#include <string>

namespace engine {
struct SharePayload;
}

namespace desktop {

void ShowShareDialog(const engine::SharePayload& share, const std::string& dataDir);

}  // namespace desktop
