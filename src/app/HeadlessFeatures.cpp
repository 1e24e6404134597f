#include "app/HeadlessFeatures.h"

namespace app {

void InstallHeadlessFeatures() {
  InstallScreenshotCommand();
  InstallRecordingHeadless();
}

}  // namespace app
