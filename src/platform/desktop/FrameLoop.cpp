/*
 * Calls step back to back on the calling thread, then end exactly once.
 */
#include "platform/desktop/FrameLoop.h"

namespace desktop {

int RunFrameLoop(std::function<bool()> step, std::function<void()>, std::function<int()> end) {
  while (step()) {
  }
  return end();
}

bool HostedByPage() { return false; }

void PictureChanged() {}

}  // namespace desktop
