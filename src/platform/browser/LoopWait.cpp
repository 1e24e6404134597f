// The browser's loop is the page's: it never waits, and nothing rings.
#include "platform/desktop/LoopWait.h"

namespace desktop {

LoopWait::LoopWait(SDL_Window*) {}
LoopWait::~LoopWait() = default;
void LoopWait::Wait(double) {}
void LoopWait::Ring() {}

}  // namespace desktop
