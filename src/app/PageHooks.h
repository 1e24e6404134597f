// What the page offers its own scripts and its tests (window.sonaris in the browser:
// dump, pointOf, outputLevel; see docs/web.md). The desktop has no page: nothing there.
#pragma once

#include "app/DesktopDriver.h"

namespace app {

// Called by the window driver before it opens; may plug a tap into the probe.
void InstallPageHooks(DesktopProbe& probe);

}  // namespace app
