// How the desktop loop sleeps between frames: until the window system has something for
// SDL (a touch, the mouse, a key, an exposure), a MIDI message comes (its queues ring the
// bell), or the next frame is due, whichever is first. An idle window then wakes only
// for its frames instead of a thousand times a second, and input is seen as soon as it
// arrives. Where there is no connection to wait on (a window system other than X11), it
// naps a millisecond at a time, as the loop did before.
#pragma once

#include <SDL.h>

namespace desktop {

class LoopWait {
 public:
  explicit LoopWait(SDL_Window* window);
  ~LoopWait();
  LoopWait(const LoopWait&) = delete;
  LoopWait& operator=(const LoopWait&) = delete;

  // Main thread, after SDL's queue was emptied (SDL_PollEvent answered none): sleeps at
  // most `seconds`.
  void Wait(double seconds);
  // Any thread; never blocks. Wakes the present or next Wait.
  static void Ring();

  // Whether Wait sleeps on the window system's connection (else it naps).
  bool waitsOnWindow() const { return windowFd_ >= 0; }

 private:
  int windowFd_ = -1;
};

}  // namespace desktop
