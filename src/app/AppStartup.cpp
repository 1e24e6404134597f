#include "app/AppStartup.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "BuildSettings.h"
#include "base/AppData.h"
#include "platform/core/AppLog.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/sdk/AdLayer.h"
#include "platform/sdk/ConsentSdk.h"
#include "platform/storage/PrefStore.h"
#include "platform/ui/PointerRouter.h"
#include "scenes/Scenes.h"
#include "scenes/Voices.h"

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

// Empty when a file can be made and written in dir (made if missing); otherwise why not,
// as the system says it ("No space left on device", "Permission denied"). The probe is
// a new file of a unique name, removed either way, so nothing left in the folder (by the
// user, by another instance) can collide with it.
std::string WhyNotWritable(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return ec ? ec.message() : "not a directory";
  std::string probe = (dir / ".sonaris-write-test-XXXXXX").string();
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  std::string why;
  errno = 0;
  // Two bytes, flushed to the disk: a full disk takes the file but not its data.
  if (::write(fd, "ok", 2) != 2 || ::fsync(fd) != 0) why = errno != 0 ? std::strerror(errno) : "short write";
  if (::close(fd) != 0 && why.empty()) why = std::strerror(errno);
  ::unlink(probe.c_str());
  return why;
}
}  // namespace

bool PrepareApp(const std::string& dataDir) {
  engine::Engine& eng = engine::Engine::Get();
  engine::Device& device = engine::Device::current();
  std::string dir = dataDir.empty() ? DefaultDataDir() : dataDir;
  const std::string why = dir.empty() ? "the system gives no per-user data directory" : WhyNotWritable(dir);
  if (!why.empty()) {
    engine::AppLog::Say("the data directory '" + dir + "' cannot be written: " + why);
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
  // The consent SDK keeps the user's answer beside the app's other data.
  sdk::ConsentInformation::Get().SetStateFile(device.persistentDataPath + "/consent.json");

  engine::PrefStore& prefs = eng.prefs();
  std::string storePath = device.persistentDataPath + "/prefs.db";
  if (!prefs.Open(storePath)) {
    // A damaged store is left exactly as it is; this session keeps its settings in memory.
    engine::EngineError("PrefStore", "cannot open " + storePath + ": " + prefs.error() +
                                         "; settings are kept in memory for this session");
    prefs.OpenInMemory();
  } else if (!prefs.problem().empty()) {
    engine::EngineError("PrefStore", prefs.problem());
  }
  // Once, before the window takes its icon and the first scene names its pictures.
  scenes::RegisterPictures();
  return true;
}

void LaunchApp() {
  engine::Engine& eng = engine::Engine::Get();
  // Read while the first scene settles the consent question; the main scene takes them.
  scenes::PreloadVoices();
  scenes::RegisterScenes(eng);
  // The pointer road is there before the first scene, so it sees that scene's first
  // frame; so is the ad network's layer, which the network keeps in step from then on.
  engine::PointerRouter::current();
  sdk::AdLayer::current();
  eng.LoadScene("first");
}

void StopApp() {
  engine::Engine& eng = engine::Engine::Get();
  eng.UnloadScene();
  eng.prefs().Close();
}

}  // namespace app
