#include "app/DesktopDriver.h"

#include <cstdio>

namespace app {

int RunDesktop(const std::string& dataDir) {
  (void)dataDir;
  std::fprintf(stderr, "sonaris: the desktop window is not available in this build; use --headless SCENARIO\n");
  return 1;
}

}  // namespace app
