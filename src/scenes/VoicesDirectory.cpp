// Where the voices are read from on the desktop and headless: the build's or the
// installed copy (see Voices.h).
#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "BuildSettings.h"
#include "scenes/Voices.h"

namespace scenes {

std::string VoicesDirectory() {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("SONARIS_VOICES_DIR"); env && *env) return env;
  fs::path base;
  std::error_code ec;
  // The kernel's link to the program, as SDL reads it too: a run that plays without a
  // window then never loads SDL.
  if (fs::path self = fs::read_symlink("/proc/self/exe", ec); !ec && self.is_absolute()) {
    base = self.parent_path().lexically_normal();
  } else if (char* b = SDL_GetBasePath()) {
    base = fs::path(b).lexically_normal();
    SDL_free(b);
    if (!base.has_filename()) base = base.parent_path();  // SDL ends it with a '/'
  }
  ec.clear();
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

void PrepareVoiceFile(const std::string&) {}

}  // namespace scenes
