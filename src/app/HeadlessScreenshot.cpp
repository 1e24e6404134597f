#include "app/HeadlessFeatures.h"

namespace app {

void InstallScreenshotCommand() {}

}  // namespace app
