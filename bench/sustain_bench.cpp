// A key held for 60 s, through the whole app: a finger on C4 (or on the drone C3 G3 C4,
// or on the 10-key chord C E G over three octaves and C6) for 3600 frames, the mixer
// rendering each frame's 800 frames as the headless driver does. The counters say
// whether the note sustains:
//   worst_dip_db   how far the lowest 100 ms of the hold (after its first second) lies
//                  below the level of the whole hold; the goal is at most 1 dB;
//   dip_50ms_db    the same for the lowest 50 ms (every 5 ms); for C4 at most 0.8 dB;
//   swing_100ms_db the highest 100 ms level of the hold less the lowest (every 10 ms);
//                  for the chord at most 2 dB;
//   seam_jump_ratio the largest sample-to-sample step within 10 ms of any loop seam of
//                  C4's voice, over the largest step of the held note before the first
//                  seam; the goal is at most 1;
//   seams           how many seams of C4's voice the hold passed;
//   x_realtime      seconds of sound per CPU second, the app's frames included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "app/AppStartup.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/sound/AudioSource.h"
#include "scenes/KeyTouchPoint.h"

namespace {
constexpr int kRate = engine::Mixer::kSampleRate;
constexpr int kPerFrame = kRate / 60;
constexpr int kFrames = 60 * 60;

double PowerDb(double power) { return power > 0 ? 10 * std::log10(power) : -200; }

void BM_HeldSixtySeconds(benchmark::State& state) {
  const std::vector<std::vector<std::string>> cases = {
      {"C4"}, {"C3", "G3", "C4"}, {"C3", "E3", "G3", "C4", "E4", "G4", "C5", "E5", "G5", "C6"}};
  const std::vector<std::string>& keys = cases[static_cast<size_t>(state.range(0))];
  engine::AppLog::SetSink([](std::string_view) {});
  app::PrepareApp(std::string(SONARIS_BINARY_DIR) + "/tmp/bench-sustain");
  app::LaunchApp();
  auto& eng = engine::Engine::Get();
  for (int i = 0; i < 3; ++i) eng.RunFrame(1.0 / 60);
  const auto& clip = eng.activeScene()->Find("C4")->GetComponent<engine::AudioSource>()->clip();
  const size_t loopStart = clip ? static_cast<size_t>(clip->loopStart()) : 0;
  const size_t loopEnd = clip ? static_cast<size_t>(clip->loopEnd()) : 0;

  std::vector<float> block(2 * kPerFrame), left;
  left.reserve(static_cast<size_t>(kFrames) * kPerFrame);
  double cpu = 0;
  for (auto _ : state) {
    left.clear();
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < keys.size(); ++i) {
      if (auto point = scenes::KeyTouchPoint(keys[i])) engine::Input::current().FingerDown(static_cast<int>(i + 1), *point);
    }
    for (int f = 0; f < kFrames; ++f) {
      eng.RunFrame(1.0 / 60);
      eng.mixer().Render(block.data(), kPerFrame);
      for (int k = 0; k < kPerFrame; ++k) left.push_back(block[2 * static_cast<size_t>(k)]);
    }
    cpu += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (size_t i = 0; i < keys.size(); ++i) engine::Input::current().FingerUp(static_cast<int>(i + 1));
    for (int f = 0; f < 30; ++f) {
      eng.RunFrame(1.0 / 60);
      eng.mixer().Render(block.data(), kPerFrame);
    }
  }

  // The sound starts with the first frame's block.
  const size_t from = kRate, end = left.size();
  std::vector<double> prefix(end + 1, 0.0);
  for (size_t i = 0; i < end; ++i) prefix[i + 1] = prefix[i] + static_cast<double>(left[i]) * left[i];
  const double steady = PowerDb((prefix[end] - prefix[from]) / static_cast<double>(end - from));
  double lowest = 1e9, highest = -1e9;
  for (size_t at = from; at + kRate / 10 <= end; at += kRate / 100) {
    const double level = PowerDb((prefix[at + kRate / 10] - prefix[at]) / (kRate / 10.0));
    lowest = std::min(lowest, level);
    highest = std::max(highest, level);
  }
  double lowest50 = 1e9;
  for (size_t at = from; at + kRate / 20 <= end; at += kRate / 200)
    lowest50 = std::min(lowest50, PowerDb((prefix[at + kRate / 20] - prefix[at]) / (kRate / 20.0)));
  auto largestStep = [&](size_t a, size_t b) {
    double s = 0;
    for (size_t i = std::max<size_t>(a, 1); i < std::min(b, end); ++i) s = std::max(s, std::fabs(double(left[i]) - left[i - 1]));
    return s;
  };
  double seamStep = 0;
  int seams = 0;
  if (loopEnd > loopStart) {
    for (size_t seam = loopEnd; seam < end; seam += loopEnd - loopStart, ++seams)
      seamStep = std::max(seamStep, largestStep(seam - kRate / 100, seam + kRate / 100));
  }
  const double steadyStep = largestStep(from, std::min(end, loopEnd > 0 ? loopEnd - kRate / 10 : end));
  state.counters["worst_dip_db"] = steady - lowest;
  state.counters["dip_50ms_db"] = steady - lowest50;
  state.counters["swing_100ms_db"] = highest - lowest;
  state.counters["seam_jump_ratio"] = steadyStep > 0 ? seamStep / steadyStep : 0;
  state.counters["seams"] = seams;
  state.counters["steady_db"] = steady;
  state.counters["x_realtime"] = cpu > 0 ? static_cast<double>(state.iterations()) * kFrames / 60.0 / cpu : 0;
  const char* const labels[] = {"C4", "drone C3 G3 C4", "chord of 10 keys"};
  state.SetLabel(labels[state.range(0)]);
  app::StopApp();
  engine::Engine::Reset();
}
BENCHMARK(BM_HeldSixtySeconds)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

