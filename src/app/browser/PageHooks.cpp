// The page's hooks, called from JavaScript (web/page.js wraps them as
// window.sonaris): the headless dump's JSON, the point a finger would touch to operate a
// named object, and the level of what the mixer played in the last 100 ms.
#include "app/PageHooks.h"

#include <emscripten.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app/StateDump.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"
#include "platform/ui/PointerRouter.h"

namespace app {
namespace {

// The squares of the last 100 ms of output, one sum per 10 ms block: written by the
// sound callback (on the main thread in the browser), read by outputLevel.
constexpr int kBlockFrames = engine::Mixer::kSampleRate / 100;
struct Level {
  std::array<double, 10> blocks{};
  int current = 0;
  int framesInCurrent = 0;
  double sum = 0;
};
Level level;

void LevelTap(const float* block, int frames) {
  for (int i = 0; i < frames; ++i) {
    const float l = block[2 * i], r = block[2 * i + 1];
    level.sum += 0.5 * (static_cast<double>(l) * l + static_cast<double>(r) * r);
    if (++level.framesInCurrent == kBlockFrames) {
      level.blocks[static_cast<size_t>(level.current)] = level.sum;
      level.current = (level.current + 1) % static_cast<int>(level.blocks.size());
      level.sum = 0;
      level.framesInCurrent = 0;
    }
  }
}

char* Copy(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace

void InstallPageHooks(DesktopProbe& probe) { probe.soundTap = LevelTap; }

}  // namespace app

extern "C" {

EMSCRIPTEN_KEEPALIVE char* sonaris_dump() { return app::Copy(app::BuildState().dump()); }

// "x y" in CSS pixels of the canvas, or "" when nothing of it can be touched.
EMSCRIPTEN_KEEPALIVE char* sonaris_point_of(const char* name) {
  const std::string n = name ? name : "";
  std::optional<engine::Vec2> p = engine::PointerRouter::current().PointOf(n);
  if (!p) return app::Copy("");
  return app::Copy(std::to_string(p->x) + " " + std::to_string(p->y));
}

EMSCRIPTEN_KEEPALIVE double sonaris_output_level() {
  double sum = 0;
  for (double b : app::level.blocks) sum += b;
  const double rms = std::sqrt(sum / (app::kBlockFrames * static_cast<double>(app::level.blocks.size())));
  return rms > 0 ? 20 * std::log10(rms) : -200.0;
}
}
