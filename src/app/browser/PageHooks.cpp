// The page's hooks, called from JavaScript (web/page.js wraps them as
// window.sonaris): the headless dump's JSON, the point a finger would touch to operate a
// named object, and the level of what the mixer played in the last 100 ms.
#include "app/PageHooks.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app/HeadlessFeatures.h"
#include "app/StateDump.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/Widgets.h"
#include "scenes/Voices.h"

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

std::string PointText(const std::optional<engine::Vec2>& p) {
  return p ? std::to_string(p->x) + " " + std::to_string(p->y) : "";
}

}  // namespace

void InstallPageHooks(DesktopProbe& probe) { probe.soundTap = LevelTap; }

}  // namespace app

extern "C" {

EMSCRIPTEN_KEEPALIVE char* sonaris_dump() { return app::Copy(app::BuildState().dump()); }

// "x y" in CSS pixels of the canvas, or "" when nothing of it can be touched.
EMSCRIPTEN_KEEPALIVE char* sonaris_point_of(const char* name) {
  const std::string n = name ? name : "";
  return app::Copy(app::PointText(engine::PointerRouter::current().PointOf(n)));
}

// The same for a button of the recordings-list row showing `file` (1 play, 2 share,
// 3 delete), as the headless `row` presses it.
EMSCRIPTEN_KEEPALIVE char* sonaris_point_of_row(const char* file, int index) {
  engine::Button* button = app::RowButton(file ? file : "", static_cast<size_t>(index < 0 ? 0 : index));
  if (!button) return app::Copy("");
  return app::Copy(app::PointText(engine::PointerRouter::current().ReachOf(button->gameObject()).point));
}

// The voice file the page made for `name` ("C4", "bass/C4", "upper/A5#"), made now if it
// was not yet: its path, or "" when there is no such voice.
EMSCRIPTEN_KEEPALIVE char* sonaris_voice(const char* name) {
  const std::string n = name ? name : "";
  if (n.empty() || n.find("..") != std::string::npos) return app::Copy("");
  const std::string path = scenes::VoicesDirectory() + "/" + n + ".wav";
  scenes::PrepareVoiceFile(path);
  struct stat st;
  return app::Copy(::stat(path.c_str(), &st) == 0 ? path : "");
}

EMSCRIPTEN_KEEPALIVE double sonaris_output_level() {
  double sum = 0;
  for (double b : app::level.blocks) sum += b;
  const double rms = std::sqrt(sum / (app::kBlockFrames * static_cast<double>(app::level.blocks.size())));
  return rms > 0 ? 20 * std::log10(rms) : -200.0;
}
}
