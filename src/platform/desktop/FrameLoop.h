// The driver's loop: `step` runs until it answers false, then `end` gives the exit
// status. On the desktop the loop is ours: RunFrameLoop loops, looks at the events every
// millisecond (the driver naps in `step`) and returns end's status. In the browser the
// page owns the loop: each display frame calls `step` once, every input event the page
// sees calls `input` at once (a touch plays without waiting for the next frame), and
// RunFrameLoop returns without ever coming back; `end` runs when `step` says stop.
#pragma once

#include <functional>

namespace desktop {

int RunFrameLoop(std::function<bool()> step, std::function<void()> input, std::function<int()> end);

// True in the browser, where the page owns the loop and the window: every call of `step`
// is one display frame (the driver neither naps nor skips a frame that comes a little
// early), and the window is the canvas, as large as the page makes it (no minimum size).
bool HostedByPage();

// A frame put a new picture on screen. The page keeps to the display's frames for a
// while after one and slows down once nothing changes; our own loop needs no telling.
void PictureChanged();

}  // namespace desktop
