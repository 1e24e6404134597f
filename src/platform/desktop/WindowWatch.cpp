#include "platform/desktop/WindowWatch.h"

#include <SDL_syswm.h>

#include <atomic>

namespace desktop {

#if defined(SONARIS_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
namespace {
// Xlib's error handler is one for the whole process, so the watched window is too.
std::atomic<unsigned long> watched{0};
std::atomic<bool> vanished{false};
Display* display = nullptr;
XErrorHandler previous = nullptr;

// Every failure on the watched window means it is gone (drawing into it fails with the
// core's BadWindow or BadDrawable, or an extension's own code, as GLX's); after that,
// whatever SDL still asks of it while closing down fails the same way.
int OnXError(Display* display, XErrorEvent* error) {
  if (error->resourceid == watched.load() || vanished.load()) {
    vanished = true;
    return 0;
  }
  return previous ? previous(display, error) : 0;
}
}  // namespace

WindowWatch::WindowWatch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  watched = info.info.x11.window;
  display = info.info.x11.display;
  vanished = false;
  // Installed once and left in place: the last failures come while SDL closes down.
  static const XErrorHandler installed = [] { return previous = XSetErrorHandler(&OnXError); }();
  (void)installed;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void WindowWatch::Handle(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify && x.xdestroywindow.window == watched.load()) vanished = true;
}

bool WindowWatch::gone() const { return vanished.load(); }

void WindowWatch::Settle() {
  if (display) XSync(display, False);
}

#else
WindowWatch::WindowWatch(SDL_Window*) {}
void WindowWatch::Handle(const SDL_Event&) {}
bool WindowWatch::gone() const { return false; }
void WindowWatch::Settle() {}
#endif

}  // namespace desktop
