// The platform's share sheet, one back end per build: the desktop shows its dialog
// (ShareDialog.h); the browser hands a take to the Web Share API with the file
// attached where the browser can share files, and downloads it as a .wav where it
// cannot (platform/browser/ShareSheet.cpp).
#pragma once

#include <string>

namespace engine {
struct SharePayload;
}

namespace desktop {

void OpenShareSheet(const engine::SharePayload& share, const std::string& dataDir);

}  // namespace desktop
