// A burst of push messages in the desktop's inbox: what one frame spends on it (one
// Poll: a look at the folder when due, then at most a few messages handed on). The goal
// is that a frame never waits more than a millisecond or two for the inbox.
//
//   build/bench/sonaris_bench --benchmark_filter=PushInbox
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Engine.h"
#include "platform/sdk/PushInbox.h"
#include "platform/sdk/PushMessaging.h"

namespace {
namespace fs = std::filesystem;

void BM_PushInboxBurstFrame(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("sonaris-bench-inbox-" + std::to_string(::getpid()));
  engine::Engine::Reset();
  sdk::Messaging::Get().MessageReceived.AddListener([](const sdk::MessageReceivedEventArgs&) {});
  double worst = 0, now = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!fs::exists(dir) || fs::is_empty(dir)) {
      fs::create_directories(dir);
      for (int i = 0; i < 1000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "m%04d.json", i);
        std::ofstream(dir / name) << R"({"notification":{"title":"New","body":"Songs"},"data":{"url":"https://example.com/a"}})";
      }
    }
    static sdk::PushInbox* box = nullptr;
    if (!box) box = new sdk::PushInbox(dir.string());
    now += 1.0 / 60;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(box->Poll(now));
    worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["worst_ms"] = worst;
  fs::remove_all(dir);
  engine::Engine::Reset();
}
BENCHMARK(BM_PushInboxBurstFrame)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
