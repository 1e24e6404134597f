// Sonaris: the desktop app, or with --headless a scenario played without a window.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/DesktopDriver.h"
#include "app/HeadlessRunner.h"

namespace {
void Usage() {
  std::fprintf(stderr,
               "usage: sonaris [--data-dir DIR]\n"
               "       sonaris --headless SCENARIO [--data-dir DIR] [--audio-out FILE.wav]\n");
}
}  // namespace

int main(int argc, char** argv) {
  app::HeadlessOptions headless;
  bool isHeadless = false;
  std::string dataDir;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "sonaris: %s needs a value\n", what);
        return nullptr;
      }
      return argv[++i];
    };
    if (arg == "--headless") {
      const char* v = value("--headless");
      if (!v) return 2;
      isHeadless = true;
      headless.scenarioPath = v;
    } else if (arg == "--data-dir") {
      const char* v = value("--data-dir");
      if (!v) return 2;
      dataDir = v;
    } else if (arg == "--audio-out") {
      const char* v = value("--audio-out");
      if (!v) return 2;
      headless.audioOut = v;
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "sonaris: unknown argument '%s'\n", arg.c_str());
      Usage();
      return 2;
    }
  }
  headless.dataDir = dataDir;
  if (isHeadless) return app::RunHeadless(headless);
  return app::RunDesktop(dataDir);
}
