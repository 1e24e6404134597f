#include "app/HeadlessFeatures.h"

namespace app {

void InstallHeadlessFeatures() {
  InstallScreenshotCommand();
  InstallRecordingHeadless();
  InstallShellHeadless();
}

}  // namespace app
