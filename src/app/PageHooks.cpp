#include "app/PageHooks.h"

namespace app {

void InstallPageHooks(DesktopProbe&) {}

}  // namespace app
