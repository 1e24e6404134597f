// The page's hooks, called from JavaScript (site/sonaris.js wraps them as
// window.sonaris): the headless dump's JSON, the point a finger would touch to operate a
// named object, and the level of what the mixer played in the last 100 ms.
#include "app/PageHooks.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app/StateDump.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/ui/SceneLayout.h"
#include "scenes/KeyTouchPoint.h"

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

engine::Vec2 ToScreen(engine::Vec2 design) {
  const engine::Vec2 screen = engine::Input::current().screenSize;
  const float s = engine::Camera::ScaleFor(screen);
  const engine::Vec2 o = engine::Camera::OffsetFor(screen);
  return {design.x * s + o.x, design.y * s + o.y};
}

bool Belongs(const engine::PointerTarget& target, const std::string& name) {
  for (engine::GameObject* o = target.object; o; o = o->parent())
    if (o->name == name) return true;
  return false;
}

// A point of a UI element named `name` (or of one inside it) where the pointer test
// answers with it, searched over a grid of its visible rectangle.
std::optional<engine::Vec2> UiPoint(const std::string& name) {
  engine::Scene* scene = engine::Engine::Get().activeScene();
  if (!scene) return std::nullopt;
  engine::SceneLayout layout;
  layout.Build(scene);
  for (const engine::DrawItem& item : layout.items()) {
    if (!item.object || item.object->name != name) continue;
    const float x0 = std::max(item.rect.x, std::max(item.clip.x, 0.0f));
    const float y0 = std::max(item.rect.y, std::max(item.clip.y, 0.0f));
    const float x1 = std::min({item.rect.x + item.rect.w, item.clip.x + item.clip.w, engine::SceneLayout::kScreen.w});
    const float y1 = std::min({item.rect.y + item.rect.h, item.clip.y + item.clip.h, engine::SceneLayout::kScreen.h});
    if (x1 <= x0 || y1 <= y0) continue;
    constexpr int kSteps = 9;
    // From the centre outwards, so the point is well inside when it can be.
    for (int ring = 0; ring <= kSteps / 2; ++ring)
      for (int i = -ring; i <= ring; ++i)
        for (int j = -ring; j <= ring; ++j) {
          if (std::max(std::abs(i), std::abs(j)) != ring) continue;
          const engine::Vec2 p{(x0 + x1) / 2 + i * (x1 - x0) / (kSteps + 1), (y0 + y1) / 2 + j * (y1 - y0) / (kSteps + 1)};
          if (Belongs(layout.TargetAt(p), name)) return ToScreen(p);
        }
  }
  return std::nullopt;
}

}  // namespace

void InstallPageHooks(DesktopProbe& probe) { probe.soundTap = LevelTap; }

}  // namespace app

extern "C" {

EMSCRIPTEN_KEEPALIVE char* sonaris_dump() { return app::Copy(app::BuildState().dump()); }

// "x y" in CSS pixels of the canvas, or "" when nothing of it can be touched.
EMSCRIPTEN_KEEPALIVE char* sonaris_point_of(const char* name) {
  const std::string n = name ? name : "";
  std::optional<engine::Vec2> p = scenes::KeyTouchPoint(n);
  if (!p) p = app::UiPoint(n);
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
