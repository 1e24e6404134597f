#include "app/HeadlessFeatures.h"

namespace app {

void InstallRecordingHeadless() {}

}  // namespace app
