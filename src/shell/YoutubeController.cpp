/*
 * Opens the channel address from the build settings through Utils::OpenURL.
 */
#include "shell/YoutubeController.h"

#include "BuildSettings.h"
#include "shell/Utils.h"

namespace OV {

void YoutubeController::OpenYouTube() { Utils::OpenURL(settings::kChannelUrl); }

}  // namespace OV
