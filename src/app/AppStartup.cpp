#include "app/AppStartup.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "BuildSettings.h"
#include "keyboard/AppData.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/storage/PrefStore.h"
#include "scenes/Scenes.h"

namespace app {
namespace fs = std::filesystem;

namespace {
std::string DefaultDataDir() {
  char* path = SDL_GetPrefPath(settings::kPrefOrg, settings::kPrefApp);
  if (!path) return "";
  std::string dir = path;
  SDL_free(path);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

bool Writable(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return false;
  fs::path probe = dir / ".sonaris-write-test";
  {
    std::ofstream out(probe);
    if (!out || !(out << "ok") || !out.flush()) return false;
  }
  fs::remove(probe, ec);
  return true;
}
}  // namespace

bool PrepareApp(const std::string& dataDir) {
  engine::Engine& eng = engine::Engine::Get();
  engine::Device& device = engine::Device::current();
  std::string dir = dataDir.empty() ? DefaultDataDir() : dataDir;
  if (dir.empty() || !Writable(dir)) {
    std::fprintf(stderr, "sonaris: the data directory '%s' cannot be written\n", dir.c_str());
    return false;
  }
  std::error_code ec;
  fs::path absolute = fs::absolute(dir, ec);
  device.persistentDataPath = ec ? dir : absolute.lexically_normal().string();
  while (device.persistentDataPath.size() > 1 && device.persistentDataPath.back() == '/')
    device.persistentDataPath.pop_back();
  if (device.version.empty()) device.version = settings::kAppVersion;
  if (device.packageId.empty()) device.packageId = settings::kPackageId;
  OV::AppData::BUILD_RELEASE = device.buildRelease;

  engine::PrefStore& prefs = eng.prefs();
  std::string storePath = device.persistentDataPath + "/prefs.db";
  if (!prefs.Open(storePath)) {
    // A damaged store is left exactly as it is; this session keeps its settings in memory.
    engine::EngineError("PrefStore", "cannot open " + storePath + ": " + prefs.error() +
                                         "; settings are kept in memory for this session");
    prefs.OpenInMemory();
  }
  return true;
}

void LaunchApp() {
  engine::Engine& eng = engine::Engine::Get();
  scenes::RegisterScenes(eng);
  eng.LoadScene("first");
}

void StopApp() {
  engine::Engine& eng = engine::Engine::Get();
  eng.UnloadScene();
  eng.prefs().Close();
}

}  // namespace app
