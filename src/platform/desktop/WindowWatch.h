// Notices the window being destroyed from outside the app (a window manager's kill,
// `xdotool windowclose`), so that the driver can treat it as a close. On X11 such a
// window makes every later call on it fail, and Xlib's default handler ends the process
// at the first failure; the watch answers those failures of the vanished window itself
// and reports the window gone. Elsewhere it watches nothing and never reports.
#pragma once

#include <SDL.h>

namespace desktop {

class WindowWatch {
 public:
  explicit WindowWatch(SDL_Window* window);
  // One event from SDL's queue (the window system's own events arrive as SDL_SYSWMEVENT).
  void Handle(const SDL_Event& event);
  // True once the window is gone; the app should close as if the user had closed it.
  bool gone() const;
  // After the window is destroyed: waits for the window system's answers to it while the
  // watch still handles them (SDL puts Xlib's own handler back as it shuts down).
  void Settle();
};

}  // namespace desktop
