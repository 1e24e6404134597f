// The browser's voices: made in the page by the same generator the build runs (so they
// are the desktop's voices sample for sample), into the page's memory file system, each
// the first time it is asked for: the main scene's keys at its start, a bank or a
// transposed note when it is first played. Nothing of them is downloaded; the page keeps
// what it made for the next visit, which finds the files already there.
#include <emscripten.h>
#include <sys/stat.h>

#include <string>

#include "VoiceWriter.h"
#include "platform/core/AppLog.h"
#include "scenes/Voices.h"

namespace scenes {

std::string VoicesDirectory() { return "/voices"; }

void PrepareVoiceFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return;
  std::string error;
  // A name that is no voice's is left to the reader, which says so.
  if (!WriteVoiceFile(path, error)) {
    engine::EngineError("Voices", "cannot make " + path + ": " + error);
    return;
  }
  // The page keeps it for the next visit (web/voices.js).
  EM_ASM({ if (Module.sonarisVoices) Module.sonarisVoices.made(UTF8ToString($0)); }, path.c_str());
}

}  // namespace scenes
