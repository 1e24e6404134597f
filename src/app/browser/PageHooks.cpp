// The page's hooks, called from JavaScript (web/page.js wraps them as
// window.sonaris): the headless dump's JSON, the point a finger would touch to operate a
// named object, and the level of what the mixer played in the last 100 ms.
#include "app/PageHooks.h"

#include <emscripten.h>
#include <malloc.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/HeadlessFeatures.h"
#include "app/StateDump.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"
#include "platform/desktop/SceneRenderer.h"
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

namespace app {
namespace {

// A bright looping tone per key, as the native mixer benchmark makes them (16-bit, six
// seconds, a handful of harmonics), so the two figures compare.
std::shared_ptr<engine::AudioClip> BenchClip(int key) {
  const int frames = engine::Mixer::kSampleRate * 6;
  auto clip = engine::AudioClip::CreateForOverwrite("key" + std::to_string(key), frames, 1,
                                                    engine::Mixer::kSampleRate, engine::SampleFormat::Int16);
  const double f = 130.81 * std::pow(2.0, key / 12.0);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / engine::Mixer::kSampleRate;
    double s = 0;
    for (int h = 1; h <= 6; ++h) s += std::sin(2 * std::numbers::pi * f * h * t) / h;
    clip->pcm16()[i] = static_cast<int16_t>(std::lround(0.3 * s * 32767));
  }
  return clip;
}

}  // namespace
}  // namespace app

extern "C" {

// The mixer's speed in the page: `voices` looping voices (on the bellows, pitch 1.05, as
// the keys sound) rendered for `seconds` of sound in the page's 128-frame blocks, on a
// mixer of its own (the app's sound goes on). Seconds of sound per second of the clock.
EMSCRIPTEN_KEEPALIVE double sonaris_mixer_speed(int voices, double seconds) {
  engine::Mixer mixer;
  std::vector<std::shared_ptr<engine::AudioClip>> clips;
  for (int v = 0; v < voices; ++v) {
    clips.push_back(app::BenchClip(v % 39));
    const int id = mixer.CreateVoice();
    mixer.SetClip(id, clips.back());
    mixer.SetLoop(id, true);
    mixer.SetBellows(id, true);
    mixer.SetPitch(id, 1.05f);
    mixer.SetVolume(id, 1.0f);
    mixer.Play(id);
  }
  constexpr int kBlock = 128;
  std::vector<float> out(kBlock * engine::Mixer::kChannels);
  for (int i = 0; i < 50; ++i) mixer.Render(out.data(), kBlock);  // past the attacks
  const int blocks = static_cast<int>(seconds * engine::Mixer::kSampleRate / kBlock);
  const double start = emscripten_get_now();
  for (int i = 0; i < blocks; ++i) mixer.Render(out.data(), kBlock);
  const double ms = emscripten_get_now() - start;
  return ms > 0 ? blocks * kBlock / static_cast<double>(engine::Mixer::kSampleRate) / (ms / 1000) : 0;
}

// Bytes the app's heap holds in use now (the wasm memory only ever grows).
EMSCRIPTEN_KEEPALIVE double sonaris_heap_in_use() { return static_cast<double>(mallinfo().uordblks); }

// Of those, the bytes the picture cache's textures hold now.
EMSCRIPTEN_KEEPALIVE double sonaris_pictures_cached() {
  return static_cast<double>(desktop::SceneRenderer::CachedBytes());
}
}
