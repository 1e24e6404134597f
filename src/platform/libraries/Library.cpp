#include "platform/libraries/Library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace engine {

Library sdlLibrary("libSDL2-2.0.so.0");
Library sdlTtfLibrary("libSDL2_ttf-2.0.so.0");
Library sdlImageLibrary("libSDL2_image-2.0.so.0");
Library curlLibrary("libcurl.so.4");
Library x11Library("libX11.so.6");
Library alsaLibrary("libasound.so.2");
Library jackLibrary("libjack.so.0");

namespace {
[[noreturn]] void Missing(const char* what) {
  // Said plainly and at once: nothing sensible can go on without a part of the program.
  std::fprintf(stderr, "cannot load %s; is the program installed whole?\n", what);
  std::fflush(nullptr);
  std::_Exit(127);
}
}  // namespace

void* Library::Open() {
  if (void* h = handle_.load(std::memory_order_acquire)) return h;
  static std::mutex opening;
  std::lock_guard lock(opening);
  void* h = handle_.load(std::memory_order_relaxed);
  if (!h) {
    // Local: its symbols serve only the lookups below, never another library's.
    h = dlopen(soname_, RTLD_LAZY | RTLD_LOCAL);
    if (!h) Missing(dlerror());
    handle_.store(h, std::memory_order_release);
  }
  return h;
}

void* Library::Function(const char* name) {
  void* f = dlsym(Open(), name);
  if (!f) Missing(dlerror());
  return f;
}

}  // namespace engine
