// The key pass with ten fingers on the keyboard: time per frame, for the pass alone
// and for a whole engine frame around it.
#include <benchmark/benchmark.h>

#include "app/AppStartup.h"
#include "keyboard/AppData.h"
#include "keyboard/KeyController.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"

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

}  // namespace

BENCHMARK_MAIN();
