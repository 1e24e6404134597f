// The key pass with ten fingers on the keyboard: time per frame, for the pass alone
// and for a whole engine frame around it; and an engine frame (no mixing) with the
// scene padded by inactive objects, 0 or 10 times as many as it holds, either in one
// hidden branch (a closed panel) or as hidden siblings under an active parent (rows
// switched off one by one). The frame's cost should not grow with either.
#include <benchmark/benchmark.h>

#include "app/AppStartup.h"
#include "base/AppData.h"
#include "keyboard/KeyController.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/Widgets.h"

namespace {

struct TenFingers {
  TenFingers() {
    engine::AppLog::SetSink([](std::string_view) {});
    app::PrepareApp(std::string(SONARIS_BINARY_DIR) + "/tmp/bench-keypass");
    app::LaunchApp();
    auto& eng = engine::Engine::Get();
    for (int i = 0; i < 3; ++i) eng.RunFrame(1.0 / 60);
    const char* keys[] = {"C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5#", "D5#", "F5#"};
    int id = 0;
    for (const char* k : keys) {
      engine::GameObject* key = eng.activeScene()->Find(k);
      engine::Rect r = key->GetComponent<engine::BoxCollider2D>()->WorldBounds();
      engine::Vec3 s = engine::Camera::main()->WorldToScreenPoint({r.x + r.w / 2, r.y + r.h * 0.9f, 0});
      engine::Input::current().FingerDown(id++, {s.x, s.y});
    }
    eng.RunFrame(1.0 / 60);
    keys_ = eng.activeScene()->Find("Keyboard")->GetComponent<OV::KeyController>();
  }
  ~TenFingers() {
    app::StopApp();
    engine::Engine::Reset();
  }
  // Adds `times` as many inactive objects as the scene holds, each with a picture and a
  // touch area like the app's own; returns how many were added.
  size_t PadWithInactive(int times, bool oneBranch) {
    engine::Scene* scene = engine::Engine::Get().activeScene();
    const size_t count = scene->AllObjects().size() * static_cast<size_t>(times);
    engine::GameObject* holder = scene->CreateObject("BenchPadding");
    if (oneBranch) holder->SetActive(false);
    for (size_t i = 0; i < count; ++i) {
      engine::GameObject* o = holder->CreateChild("pad");
      o->size = {10, 10};
      o->AddComponent<engine::Image>();
      o->AddComponent<engine::BoxCollider2D>();
      if (!oneBranch) o->SetActive(false);
    }
    return count;
  }
  OV::KeyController* keys_ = nullptr;
};

void BM_KeyPassTenFingers(benchmark::State& state) {
  TenFingers setup;
  for (auto _ : state) setup.keys_->Update();
  state.SetLabel("KeyController pass, 10 touches");
}
BENCHMARK(BM_KeyPassTenFingers);

void BM_EngineFrameTenFingers(benchmark::State& state) {
  TenFingers setup;
  auto& eng = engine::Engine::Get();
  float block[800 * 2];
  for (auto _ : state) {
    eng.RunFrame(1.0 / 60);
    eng.mixer().Render(block, 800);
    benchmark::DoNotOptimize(block);
  }
  state.SetLabel("whole frame incl. mixing 800 frames");
}
BENCHMARK(BM_EngineFrameTenFingers);

// Arguments: how many times the scene's objects are added as inactive ones; 1 when they
// sit in one hidden branch, 0 when each is switched off under an active parent.
void BM_EngineFrameInactive(benchmark::State& state) {
  TenFingers setup;
  auto& eng = engine::Engine::Get();
  const size_t added = setup.PadWithInactive(static_cast<int>(state.range(0)), state.range(1) != 0);
  eng.RunFrame(1.0 / 60);
  for (auto _ : state) eng.RunFrame(1.0 / 60);
  state.counters["inactive"] = static_cast<double>(added);
  state.SetLabel("engine frame, 10 touches, no mixing");
}
BENCHMARK(BM_EngineFrameInactive)->Args({0, 1})->Args({10, 1})->Args({10, 0});

// The point test alone on a keyboard of N keys nested as the app's are (a canvas, the
// keyboard, its zoomed content), a finger on each key in turn. Its cost should not grow
// with N: the world rects are kept until something moves, and a column of the grid
// holds only the keys at the finger's x.
void BM_PointTest(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  engine::Engine::Reset();
  engine::Engine::Get().RegisterScene("keys", [keys](engine::Scene& s) {
    auto* canvas = s.CreateObject("Canvas");
    auto* keyboard = s.CreateObject("Keyboard", canvas);
    keyboard->localPosition = {0, 300, 0};
    auto* content = s.CreateObject("Content", keyboard);
    content->localScale = {1.5f, 1, 1};
    for (int i = 0; i < keys; ++i) {
      auto* key = s.CreateObject("k", content);
      key->localPosition = {i * 40.0f, 0, 0};
      key->size = {38, 400};
      key->AddComponent<engine::BoxCollider2D>()->order = i % 2;
    }
  });
  engine::Engine::Get().LoadScene("keys");
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine::Physics2D::OverlapPoint({(i * 40.0f + 19) * 1.5f, 500}));
    i = (i + 7) % keys;
  }
  engine::Engine::Reset();
}
BENCHMARK(BM_PointTest)->Arg(39)->Arg(390)->Arg(3900);

}  // namespace

