#include "scenes/Voices.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "BuildSettings.h"
#include "platform/audio/WavFile.h"
#include "platform/core/AppLog.h"

namespace scenes {

std::string VoicesDirectory() {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("SONARIS_VOICES_DIR"); env && *env) return env;
  if (char* base = SDL_GetBasePath()) {
    fs::path beside = fs::path(base) / "voices";
    SDL_free(base);
    std::error_code ec;
    if (fs::exists(beside / "C4.wav", ec)) return beside.string();
  }
  return settings::kVoicesDir;
}

std::shared_ptr<engine::AudioClip> LoadVoice(const std::string& keyName) {
  static const std::string dir = VoicesDirectory();
  std::string path = dir + "/" + keyName + ".wav";
  engine::WavLoadResult result = engine::LoadWav(path, keyName);
  if (!result.clip) {
    engine::EngineError("Voices", "cannot load " + path + ": " + result.error);
    return nullptr;
  }
  return result.clip;
}

}  // namespace scenes
