// A shared library opened the first time one of its functions is called. The program
// does not name these libraries to the dynamic linker: a run that never draws, never
// opens a sound card, never reaches the web or MIDI neither loads those libraries nor
// what they pull in (some eighty more), nor pays for their relocations, their start-up
// code and their pages. A headless scenario that plays keys starts with libc, the C++
// library and SQLite alone.
//
// Each library has one file here, one SONARIS_FORWARD line per function the program
// calls: a function of the same name and type as the header declares (the compiler
// checks it against the header), which finds the real one on its first call and calls
// it. A function missing here is a link error ("undefined reference to SDL_Foo"): add its
// line to the library's file. Native builds only; the browser links its libraries in.
#pragma once

#include <atomic>

namespace engine {

class Library {
 public:
  explicit constexpr Library(const char* soname) : soname_(soname) {}

  // The function `name` of the library, opened on the first call. A library or function
  // that is not there ends the process with a line saying which: the program was
  // installed without a part it was built against.
  void* Function(const char* name);
  // Whether the library has been opened by this process (for the tests and benchmarks
  // that check what a run loads).
  bool opened() const { return handle_.load(std::memory_order_acquire) != nullptr; }
  const char* soname() const { return soname_; }

 private:
  void* Open();

  const char* soname_;
  std::atomic<void*> handle_{nullptr};
};

// The libraries of the native builds, by the names their packages install.
extern Library sdlLibrary;       // libSDL2: window, renderer, events, sound card, surfaces
extern Library sdlTtfLibrary;    // SDL2_ttf: text
extern Library sdlImageLibrary;  // SDL2_image: PNG and JPEG
extern Library curlLibrary;      // libcurl: the web
extern Library x11Library;       // Xlib: the window watch
extern Library alsaLibrary;      // ALSA: is there a MIDI sequencer
extern Library jackLibrary;      // JACK: is there a JACK server

}  // namespace engine

// One function of `lib`: `ret name params`, calling the real one with `args`.
#define SONARIS_FORWARD(lib, ret, name, params, args)                                          \
  extern "C" ret name params {                                                              \
    static const auto real = reinterpret_cast<decltype(&::name)>(engine::lib.Function(#name)); \
    return real args;                                                                       \
  }
