// The mixer with every key sounding: 39 voices at pitch 1.05 over six-second mono
// 48000 Hz clips (looping, so the load stays steady), on the bellows as the key voices
// are, loud enough that the limiter works all the time, rendered in the block sizes a
// sound card and the headless driver ask for. The clips are 16-bit, as the app holds
// its voices; BM_Mixer39VoicesFloat is the same over float clips. BM_MixerWorstCase is
// the most the app can sound at once: every key in three banks with both couplers,
// 280 voices over 117 clips. The counter x_realtime is seconds of sound made per CPU
// second on one core. BM_MixLoop/N is the voices' inner loop alone, each set of it this
// machine runs (0 the widest, the last the portable one), over a clip held in cache.
//
//   build/bench/sonaris_bench --benchmark_filter=Mixer --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/MixKernels.h"
#include "platform/audio/Mixer.h"

namespace {

constexpr int kVoices = 39;

// A bright tone per key (a handful of harmonics), distinct so no two clips share cache lines.
std::shared_ptr<engine::AudioClip> MakeClip(int key, engine::SampleFormat format) {
  const int frames = engine::Mixer::kSampleRate * 6;
  auto clip = engine::AudioClip::CreateForOverwrite("key" + std::to_string(key), frames, 1,
                                                    engine::Mixer::kSampleRate, format);
  const double f = 130.81 * std::pow(2.0, (key % 39) / 12.0) * (1 + 0.001 * (key / 39));
  // Each harmonic as a turning phasor (a few hundred times quicker to set up than a sine
  // per sample, and the same to well below a 16-bit step).
  std::complex<double> phase[6], turn[6];
  for (int h = 0; h < 6; ++h) {
    phase[h] = 1;
    turn[h] = std::polar(1.0, 2 * std::numbers::pi * f * (h + 1) / engine::Mixer::kSampleRate);
  }
  for (int i = 0; i < frames; ++i) {
    double s = 0;
    for (int h = 0; h < 6; ++h) {
      s += phase[h].imag() / (h + 1);
      phase[h] *= turn[h];
    }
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

namespace {
// Each set of the voices' inner loops alone, over a clip that stays in the first-level
// cache: 256 frames at pitch 1.05 per call.
void BM_MixLoop(benchmark::State& state) {
  const auto sets = engine::mixing::AvailableMonoLoops();
  const size_t which = static_cast<size_t>(state.range(0));
  if (which >= sets.size()) {
    state.SkipWithError("no such set here");
    return;
  }
  const auto& loops = sets[which];
  state.SetLabel(loops.name);
  std::vector<int16_t> clip(8192);
  for (size_t i = 0; i < clip.size(); ++i) clip[i] = static_cast<int16_t>((i * 7919) % 20000 - 10000);
  std::vector<float> acc(256);
  const uint64_t step = static_cast<uint64_t>(1.05 * 4294967296.0);
  uint64_t pos = 0;
  for (auto _ : state) {
    loops(clip.data(), pos, step, 256, 0.5f, 0.0f, acc.data());
    pos = (pos + 256 * step) % (uint64_t{7000} << 32);
    benchmark::DoNotOptimize(acc.data());
  }
  state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 256,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixLoop)->DenseRange(0, 2);
}  // namespace
