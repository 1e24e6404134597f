#include "scenes/Voices.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include <algorithm>
#include <cmath>

#include "BuildSettings.h"
#include "keyboard/AppData.h"
#include "platform/audio/WavFile.h"
#include "platform/core/AppLog.h"
#include "platform/sound/AudioSource.h"

namespace scenes {

namespace {
constexpr float kLowestAttack = 0.17f;   // C3
constexpr float kHighestAttack = 0.04f;  // D6
constexpr float kRelease = 0.03f;        // a free reed rings down in some 15 to 40 ms
}  // namespace

std::string VoicesDirectory() {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("SONARIS_VOICES_DIR"); env && *env) return env;
  fs::path base;
  if (char* b = SDL_GetBasePath()) {
    base = fs::path(b).lexically_normal();
    SDL_free(b);
    if (!base.has_filename()) base = base.parent_path();  // SDL ends it with a '/'
  }
  std::error_code ec;
  // Beside the executable in the build tree; PREFIX/share/sonaris/voices beside an
  // installed PREFIX/bin/sonaris.
  const fs::path candidates[] = {base / "voices", base.parent_path() / "share/sonaris/voices"};
  if (!base.empty())
    for (const fs::path& dir : candidates)
      if (fs::exists(dir / "C4.wav", ec)) return dir.lexically_normal().string();
  // The build tree's folder serves only programs that run inside that tree (the tests,
  // the benchmarks); an installed copy never reaches back into where it was built.
  const fs::path buildTree = fs::weakly_canonical(fs::path(settings::kBuildDir), ec).lexically_normal();
  const std::string where = base.string(), tree = buildTree.string();
  if (!base.empty() && where.compare(0, tree.size(), tree) == 0 &&
      (where.size() == tree.size() || where[tree.size()] == '/'))
    return settings::kVoicesDir;
  return (base.empty() ? fs::path("share/sonaris/voices") : candidates[1]).lexically_normal().string();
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

namespace scenes {

void SetUpKeyVoice(engine::AudioSource& voice, const std::string& keyName) {
  const auto& keys = OV::AppData::ALL_KEY_NAMES;
  const auto at = std::find(keys.begin(), keys.end(), keyName);
  const float height = at == keys.end() ? 0.5f : static_cast<float>(at - keys.begin()) / static_cast<float>(keys.size() - 1);
  voice.setClip(LoadVoice(keyName));
  voice.setLoop(true);
  voice.setBellows(true);
  voice.setAttack(kLowestAttack * std::pow(kHighestAttack / kLowestAttack, height));
  voice.setRelease(kRelease);
}

}  // namespace scenes
