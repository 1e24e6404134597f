#include "app/HeadlessFeatures.h"

namespace app {

void InstallHeadlessFeatures() {
  InstallScreenshotCommand();
  InstallRecordingHeadless();
  InstallAdsHeadless();
}

}  // namespace app
