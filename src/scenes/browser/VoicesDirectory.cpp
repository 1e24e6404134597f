// The browser's voices: made in the page, once per page load, by the same generator the
// build runs (so they are the desktop's voices sample for sample), into the page's memory
// file system. Nothing of them is downloaded.
#include <string>

#include "VoiceWriter.h"
#include "platform/core/AppLog.h"
#include "scenes/Voices.h"

namespace scenes {

std::string VoicesDirectory() {
  const std::string dir = "/voices";
  std::string error;
  if (!WriteVoices(dir, error)) engine::EngineError("Voices", "cannot make the voices: " + error);
  return dir;
}

}  // namespace scenes
