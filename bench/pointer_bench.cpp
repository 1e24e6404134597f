// The pointer road in the main scene: where each of the 39 keys takes its finger (a
// letter or a MIDI note asks it, and held notes ask again every frame), the visible point
// of a button as `press` finds it, and laying out a frame for the pointer.
#include <benchmark/benchmark.h>

#include "app/AppStartup.h"
#include "base/AppData.h"
#include "platform/core/Engine.h"
#include "platform/ui/PointerRouter.h"
#include "scenes/KeyTouchPoint.h"

namespace {

struct MainScene {
  MainScene() {
    engine::AppLog::SetSink([](std::string_view) {});
    app::PrepareApp(std::string(SONARIS_BINARY_DIR) + "/tmp/bench-pointer");
    app::LaunchApp();
    for (int i = 0; i < 5; ++i) engine::Engine::Get().RunFrame(1.0 / 60);
  }
  ~MainScene() {
    app::StopApp();
    engine::Engine::Reset();
  }
};

void BM_KeyTouchPointAll39(benchmark::State& state) {
  MainScene scene;
  for (auto _ : state)
    for (const auto& name : OV::AppData::ALL_KEY_NAMES) benchmark::DoNotOptimize(scenes::KeyTouchPoint(name));
}
BENCHMARK(BM_KeyTouchPointAll39);

void BM_PressPointOfAButton(benchmark::State& state) {
  MainScene scene;
  engine::PointerRouter& router = engine::PointerRouter::current();
  for (auto _ : state) benchmark::DoNotOptimize(router.PointOf("RecordButton"));
}
BENCHMARK(BM_PressPointOfAButton);

void BM_LayoutForThePointer(benchmark::State& state) {
  MainScene scene;
  engine::SceneLayout layout;
  for (auto _ : state) {
    layout.Build(engine::Engine::Get().activeScene());
    benchmark::DoNotOptimize(layout.items().size());
  }
}
BENCHMARK(BM_LayoutForThePointer);

}  // namespace
