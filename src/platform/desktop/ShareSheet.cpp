/*
 * Passes a share request on unchanged to the dialog inside the window.
 */
#include "platform/desktop/ShareSheet.h"

#include "platform/desktop/ShareDialog.h"

namespace desktop {

void OpenShareSheet(const engine::SharePayload& share, const std::string& dataDir) { ShowShareDialog(share, dataDir); }

}  // namespace desktop
