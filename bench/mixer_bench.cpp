// The mixer with every key sounding: 39 voices at pitch 1.05 over six-second mono
// 48000 Hz clips (looping, so the load stays steady), on the bellows as the key voices
// are, loud enough that the limiter works all the time, rendered in the block sizes a
// sound card and the headless driver ask for. The clips are 16-bit, as the app holds
// its voices; BM_Mixer39VoicesFloat is the same over float clips. BM_MixerWorstCase is
// the most the app can sound at once: every key in three banks with both couplers,
// 280 voices over 117 clips. The counter x_realtime is seconds of sound made per CPU
// second on one core.
//
//   build/bench/sonaris_bench --benchmark_filter=Mixer --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"

namespace {

constexpr int kVoices = 39;

// A bright tone per key (a handful of harmonics), distinct so no two clips share cache lines.
std::shared_ptr<engine::AudioClip> MakeClip(int key, engine::SampleFormat format) {
  const int frames = engine::Mixer::kSampleRate * 6;
  auto clip = engine::AudioClip::CreateForOverwrite("key" + std::to_string(key), frames, 1,
                                                    engine::Mixer::kSampleRate, format);
  const double f = 130.81 * std::pow(2.0, (key % 39) / 12.0) * (1 + 0.001 * (key / 39));
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / engine::Mixer::kSampleRate;
    double s = 0;
    for (int h = 1; h <= 6; ++h) s += std::sin(2 * std::numbers::pi * f * h * t) / h;
    if (format == engine::SampleFormat::Int16)
      clip->pcm16()[i] = static_cast<int16_t>(std::lround(0.3 * s * 32767));
    else
      clip->data()[i] = static_cast<float>(0.3 * s);
  }
  return clip;
}

struct Band {
  engine::Mixer mixer;
  std::vector<std::shared_ptr<engine::AudioClip>> clips;

  // `voices` voices over `clips` clips, started in groups half a second apart so that
  // voices sharing a clip read different parts of it.
  Band(int voices, int clipCount, engine::SampleFormat format) {
    for (int k = 0; k < clipCount; ++k) clips.push_back(MakeClip(k, format));
    std::vector<float> out(4800 * engine::Mixer::kChannels);
    for (int v = 0; v < voices; ++v) {
      if (v > 0 && v % clipCount == 0)
        for (int i = 0; i < 5; ++i) mixer.Render(out.data(), 4800);
      const int id = mixer.CreateVoice();
      mixer.SetClip(id, clips[static_cast<size_t>(v % clipCount)]);
      mixer.SetLoop(id, true);
      mixer.SetBellows(id, true);
      mixer.SetPitch(id, 1.05f);
      mixer.SetVolume(id, 1.0f);
      mixer.Play(id);
    }
  }
};

void Run(benchmark::State& state, int voices, int clipCount, engine::SampleFormat format) {
  const int block = static_cast<int>(state.range(0));
  Band band(voices, clipCount, format);
  std::vector<float> out(static_cast<size_t>(block) * engine::Mixer::kChannels);
  for (int i = 0; i < 50; ++i) band.mixer.Render(out.data(), block);  // settle the limiter and caches
  for (auto _ : state) {
    band.mixer.Render(out.data(), block);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double seconds = static_cast<double>(state.iterations()) * block / engine::Mixer::kSampleRate;
  // A rate counter is divided by the CPU time of the run.
  state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
  state.counters["ns_per_voice_sample"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * block * voices,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_Mixer39Voices(benchmark::State& state) { Run(state, kVoices, kVoices, engine::SampleFormat::Int16); }
BENCHMARK(BM_Mixer39Voices)->Arg(128)->Arg(256)->Arg(800)->Arg(1024);

void BM_Mixer39VoicesFloat(benchmark::State& state) { Run(state, kVoices, kVoices, engine::SampleFormat::Float32); }
BENCHMARK(BM_Mixer39VoicesFloat)->Arg(256)->Arg(800);

void BM_MixerWorstCase(benchmark::State& state) { Run(state, 280, 3 * kVoices, engine::SampleFormat::Int16); }
BENCHMARK(BM_MixerWorstCase)->Arg(128)->Arg(800);

// The sound panel's worst case: all 39 keys with their three reeds (117 voices: the
// couplers sound the coupled keys' own voices, so they add none), the middle ones at
// pitch 1.05 and the bass and upper reeds on clips of their own, and the hall reverb
// before the limiter.
void BM_MixerEveryReedAndHall(benchmark::State& state) {
  const int block = static_cast<int>(state.range(0));
  engine::Mixer mixer;
  std::vector<std::shared_ptr<engine::AudioClip>> clips;
  int voices = 0;
  for (int k = 0; k < kVoices * 3; ++k) {
    clips.push_back(MakeClip(k % kVoices + (k / kVoices == 0 ? -12 : 0) + 12 * (k / kVoices == 2),
                             engine::SampleFormat::Int16));
    const int v = mixer.CreateVoice();
    if (v < 0) break;
    ++voices;
    mixer.SetClip(v, clips.back());
    mixer.SetLoop(v, true);
    mixer.SetBellows(v, true);
    mixer.SetPitch(v, 1.05f);
    mixer.Play(v);
  }
  mixer.SetReverb(engine::Reverb::Kind::Hall, 0.3f);
  std::vector<float> out(static_cast<size_t>(block) * engine::Mixer::kChannels);
  for (int i = 0; i < 50; ++i) mixer.Render(out.data(), block);
  for (auto _ : state) {
    mixer.Render(out.data(), block);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double seconds = static_cast<double>(state.iterations()) * block / engine::Mixer::kSampleRate;
  state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
  state.counters["voices"] = voices;
}
BENCHMARK(BM_MixerEveryReedAndHall)->Arg(256)->Arg(800);

}  // namespace
