// Xlib: the functions the program calls, forwarded (Library.h).
#include <X11/Xlib.h>

#include "platform/libraries/Library.h"

SONARIS_FORWARD(x11Library, XErrorHandler, XSetErrorHandler, (XErrorHandler a0), (a0))
SONARIS_FORWARD(x11Library, int, XSync, (Display* a0, int a1), (a0, a1))
