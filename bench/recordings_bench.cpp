// The recordings list with 1000 and 10000 takes in the data directory: the time of
// LoadRecordings (listing the directory and making one row per take), and of opening
// the panel, which first clears the rows the list held. The goal for LoadRecordings
// with 10000 takes is under 50 ms.
//
//   build/bench/sonaris_bench --benchmark_filter=Recordings
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppStartup.h"
#include "platform/audio/WavFile.h"
#include "platform/core/AppLog.h"
#include "platform/core/Engine.h"
#include "recording/RecordingPanel.h"

namespace {
namespace fs = std::filesystem;

struct AppWithTakes {
  explicit AppWithTakes(int takes) {
    engine::AppLog::SetSink([](std::string_view) {});
    const fs::path dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / ("bench-recordings-" + std::to_string(takes));
    if (!fs::exists(dir / ("recording-" + std::to_string(1767225600000 + int64_t{takes - 1}) + ".wav"))) {
      fs::remove_all(dir);
      fs::create_directories(dir);
      const auto header = engine::Pcm16WavHeader(1, 48000, 0, 36);
      for (int i = 0; i < takes; ++i) {
        std::ofstream f(dir / ("recording-" + std::to_string(1767225600000 + int64_t{i}) + ".wav"), std::ios::binary);
        f.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
      }
    }
    app::PrepareApp(dir.string());
    app::LaunchApp();
    auto& eng = engine::Engine::Get();
    // The first scene hands over to the main scene, where the panel lives.
    auto inMain = [&eng] { return eng.activeScene() && eng.activeScene()->name() == "main"; };
    for (int i = 0; i < 120 && !inMain(); ++i) eng.RunFrame(1.0 / 60);
    for (int i = 0; i < 3; ++i) eng.RunFrame(1.0 / 60);
    if (!inMain()) return;
    eng.activeScene()->ForEach([&](engine::GameObject& o) {
      if (auto* p = o.GetComponent<OV::RecordingPanel>()) panel = p;
    });
  }
  ~AppWithTakes() {
    app::StopApp();
    engine::Engine::Reset();
  }
  OV::RecordingPanel* panel = nullptr;
};

void BM_RecordingsLoad(benchmark::State& state) {
  AppWithTakes app(static_cast<int>(state.range(0)));
  if (!app.panel) return state.SkipWithError("no recordings panel");
  for (auto _ : state) {
    state.PauseTiming();
    app.panel->ClearRecordingList();
    state.ResumeTiming();
    app.panel->LoadRecordings();
  }
  state.SetLabel("LoadRecordings, " + std::to_string(state.range(0)) + " takes");
}
BENCHMARK(BM_RecordingsLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The directory listing alone, without the rows.
void BM_RecordingsListFiles(benchmark::State& state) {
  AppWithTakes app(static_cast<int>(state.range(0)));
  if (!app.panel) return state.SkipWithError("no recordings panel");
  for (auto _ : state) benchmark::DoNotOptimize(app.panel->GetSavedRecordings());
  state.SetLabel("GetSavedRecordings, " + std::to_string(state.range(0)) + " takes");
}
BENCHMARK(BM_RecordingsListFiles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RecordingsOpenPanel(benchmark::State& state) {
  AppWithTakes app(static_cast<int>(state.range(0)));
  if (!app.panel) return state.SkipWithError("no recordings panel");
  for (auto _ : state) app.panel->ShowRecordingsPanel();
  state.SetLabel("ShowRecordingsPanel (clear and list), " + std::to_string(state.range(0)) + " takes");
}
BENCHMARK(BM_RecordingsOpenPanel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
