// Touch-to-sound latency, measured in the engine: a finger goes down on C4, the input
// pass that the desktop loop runs as soon as the touch arrives plays it (its real
// duration is measured), and the mixer renders periods of the sound card's length on
// its clock until the first sample of the voice comes out. The two clocks run freely
// against each other, so every iteration starts the audio clock at another phase; the
// counters give the mean and the worst case from the touch to that first sample, in
// milliseconds and in mixer periods. The goal is at most 12 ms; the whole app through
// its window is measured by window_latency_bench. The sound card's own buffering comes
// on top and differs per device; it is not part of this measure.
//
// BM_MidiToSound measures a MIDI note-on the same way, from the moment it enters the
// queue a port's callback feeds: it waits in the queue until the loop next looks (at
// most a millisecond while a port is open), is drained there, and the input pass plays
// it like a touch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "app/AppStartup.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"
#include "platform/desktop/AudioOutput.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/midi/MidiKeyboard.h"
#include "platform/physics/Physics2D.h"
#include "platform/sound/AudioSource.h"
#include "scenes/MidiKeys.h"

namespace {
constexpr int kPeriod = desktop::AudioOutput::kPeriodFrames;
constexpr double kRate = engine::Mixer::kSampleRate;
constexpr double kFrame = 1.0 / 60.0;
constexpr double kMidiLook = 0.001;
constexpr double kPeriodSeconds = kPeriod / kRate;

struct App {
  // ownTone: C4 plays a clip that is loud from its first sample, so what is measured is
  // the engine alone and not the onset of the recording.
  explicit App(bool ownTone) {
    engine::AppLog::SetSink([](std::string_view) {});
    app::PrepareApp(std::string(SONARIS_BINARY_DIR) + "/tmp/bench-latency");
    app::LaunchApp();
    auto& eng = engine::Engine::Get();
    for (int i = 0; i < 3; ++i) eng.RunFrame(kFrame);
    engine::GameObject* key = eng.activeScene()->Find("C4");
    voice = key->GetComponent<engine::AudioSource>();
    if (ownTone || !voice->clip()) {
      auto clip = engine::AudioClip::Create("C4", 48000, 1, 48000);
      for (int i = 0; i < clip->frames(); ++i) clip->data()[i] = 0.4f * std::cos(i * 0.0342f);
      voice->SetClip(clip);
    }
    engine::Rect r = key->GetComponent<engine::BoxCollider2D>()->WorldBounds();
    engine::Vec3 s = engine::Camera::main()->WorldToScreenPoint({r.x + r.w / 2, r.y + r.h * 0.9f, 0});
    point = {s.x, s.y};
  }
  ~App() {
    app::StopApp();
    engine::Engine::Reset();
  }
  // Lifts the finger and renders until the output is silent again.
  void Settle() {
    auto& eng = engine::Engine::Get();
    engine::Input::current().FingerUp(1);
    for (int i = 0; i < 4; ++i) eng.RunFrame(kFrame);
    for (int guard = 0; guard < 400; ++guard) {
      eng.mixer().Render(block.data(), kPeriod);
      if (std::all_of(block.begin(), block.end(), [](float v) { return v == 0.0f; })) return;
    }
  }
  // Renders up to eight periods and gives the time of the first non-silent sample,
  // counted from the start of the first of them; -1 when all eight were silent.
  double FirstSound() {
    auto& eng = engine::Engine::Get();
    for (int j = 0; j < 8; ++j) {
      eng.mixer().Render(block.data(), kPeriod);
      for (int i = 0; i < kPeriod; ++i) {
        if (block[static_cast<size_t>(i) * 2] != 0.0f || block[static_cast<size_t>(i) * 2 + 1] != 0.0f)
          return j * kPeriodSeconds + i / kRate;
      }
    }
    return -1;
  }
  engine::AudioSource* voice = nullptr;
  engine::Vec2 point;
  std::vector<float> block = std::vector<float>(kPeriod * 2);
};

void BM_TouchToSound(benchmark::State& state) {
  App app(state.range(0) == 1);
  auto& eng = engine::Engine::Get();
  const int phases = 64;
  int iteration = 0;
  double sum = 0, worst = 0, sumPeriods = 0, worstWork = 0;
  long measured = 0, missed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    app.Settle();
    state.ResumeTiming();
    // The audio clock's period boundaries lie at phase + k * period after the frame starts.
    const double phase = kPeriodSeconds * (iteration++ % phases) / phases;
    engine::Input::current().FingerDown(1, app.point);
    auto t0 = std::chrono::steady_clock::now();
    eng.RunInputPass(0.004);  // the key pass starts the voice
    double work = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    worstWork = std::max(worstWork, work);
    // Periods that began before the frame's work was done were rendered without it.
    int k = static_cast<int>(std::ceil((work - phase) / kPeriodSeconds));
    k = std::max(k, 0);
    const double heard = app.FirstSound();
    const double latency = heard < 0 ? -1 : phase + k * kPeriodSeconds + heard;
    if (latency < 0) {
      ++missed;
      continue;
    }
    ++measured;
    sum += latency;
    worst = std::max(worst, latency);
    sumPeriods += latency / kPeriodSeconds;
  }
  if (measured > 0) {
    state.counters["mean_ms"] = 1000 * sum / measured;
    state.counters["worst_ms"] = 1000 * worst;
    state.counters["mean_periods"] = sumPeriods / measured;
    state.counters["worst_pass_work_ms"] = 1000 * worstWork;
    state.counters["goal_ms"] = 12;
  }
  state.counters["missed"] = static_cast<double>(missed);
  state.SetLabel(state.range(0) == 1 ? "engine alone (a tone loud from its first sample)"
                                     : "C4's own recording (its onset included)");
}
BENCHMARK(BM_TouchToSound)->Arg(0)->Arg(1)->Iterations(256)->Unit(benchmark::kMicrosecond);

void BM_MidiToSound(benchmark::State& state) {
  App app(state.range(0) == 1);
  auto& eng = engine::Engine::Get();
  std::unique_ptr<engine::MidiKeyboard> keyboard = scenes::MakeMidiKeyboard(engine::Input::current(), nullptr);
  engine::MidiKeyboard& midi = *keyboard;
  const int port = midi.AddSource("bench");
  const uint8_t noteOn[] = {0x90, 60, 100}, noteOff[] = {0x80, 60, 0};
  const int audioPhases = 64, arrivalPhases = 61;
  int iteration = 0;
  double sum = 0, worst = 0, worstWork = 0;
  long measured = 0, missed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    midi.queue(port)->Push(noteOff, 3, engine::MidiQueue::Now());
    for (int i = 0; i < 4; ++i) {
      midi.BeforeFrame();
      eng.RunFrame(kFrame);
    }
    app.Settle();
    state.ResumeTiming();
    const double audioPhase = kPeriodSeconds * (iteration % audioPhases) / audioPhases;
    // How long the message waited in its queue: the desktop loop looks at the MIDI
    // queues at least once a millisecond while a port is open.
    const double waited = kMidiLook * (1 + iteration % arrivalPhases) / (arrivalPhases + 1);
    ++iteration;
    auto t0 = std::chrono::steady_clock::now();
    midi.queue(port)->Push(noteOn, 3, engine::MidiQueue::Now());
    midi.BeforeFrame();
    eng.RunInputPass(0.004);
    double work = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    worstWork = std::max(worstWork, work);
    int k = std::max(0, static_cast<int>(std::ceil((work - audioPhase) / kPeriodSeconds)));
    const double heard = app.FirstSound();
    const double latency = heard < 0 ? -1 : waited + audioPhase + k * kPeriodSeconds + heard;
    if (latency < 0) {
      ++missed;
      continue;
    }
    ++measured;
    sum += latency;
    worst = std::max(worst, latency);
  }
  if (measured > 0) {
    state.counters["mean_ms"] = 1000 * sum / measured;
    state.counters["worst_ms"] = 1000 * worst;
    state.counters["worst_pass_work_ms"] = 1000 * worstWork;
    state.counters["goal_ms"] = 12;
  }
  state.counters["missed"] = static_cast<double>(missed);
  state.SetLabel(state.range(0) == 1 ? "engine alone (a tone loud from its first sample)"
                                     : "C4's own recording (its onset included)");
}
BENCHMARK(BM_MidiToSound)->Arg(0)->Arg(1)->Iterations(256)->Unit(benchmark::kMicrosecond);

}  // namespace

