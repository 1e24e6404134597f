// Saving a take: a 300-second 48000 Hz mono take converted to 16-bit PCM and written
// (one write, then the header), against libsndfile writing the same float buffer as 16-bit
// PCM WAV; and the whole record-and-save through the engine's microphone with the peak
// memory it needs. Files go to <build>/tmp/bench.
//
//   build/bench/sonaris_bench --benchmark_filter="Recorder|Libsndfile|ConvertOnly|RecordAndSave|LongestTake" --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/core/AppLog.h"
#include "platform/core/Engine.h"
#include "platform/device/Microphone.h"
#include "platform/sound/AudioSource.h"
#include "recording/AudioPlayer.h"
#include "recording/AudioRecorder.h"

// --- Heap accounting: every operator new of the process, current and peak bytes. ---
namespace {
std::atomic<long long> gLive{0};
std::atomic<long long> gPeak{0};

void Account(void* p) {
  if (!p) return;
  long long now = gLive.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                  static_cast<long long>(malloc_usable_size(p));
  long long peak = gPeak.load();
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
}
void* Allocate(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  Account(p);
  return p;
}
void Release(void* p) {
  if (!p) return;
  gLive.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
  std::free(p);
}
// Peak measured from now on.
long long ResetPeak() {
  long long now = gLive.load();
  gPeak.store(now);
  return now;
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {
namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr int kSeconds = 300;
constexpr int kFrames = kRate * kSeconds;

fs::path BenchDir() {
  fs::path dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / "bench";
  fs::create_directories(dir);
  return dir;
}

// Something like a played take: a chord with a little noise, mostly within -1..1.
float SampleAt(size_t i) {
  double t = static_cast<double>(i) / kRate;
  double v = 0.4 * std::sin(2 * std::numbers::pi * 261.63 * t) + 0.3 * std::sin(2 * std::numbers::pi * 329.63 * t) +
             0.3 * std::sin(2 * std::numbers::pi * 392.0 * t);
  v += static_cast<double>((i * 2654435761u) % 1000) / 1000.0 * 0.05 - 0.025;
  return static_cast<float>(v);
}

const engine::AudioClip& Take() {
  static std::shared_ptr<engine::AudioClip> clip = [] {
    auto c = engine::AudioClip::Create("take", kFrames, 1, kRate);
    for (size_t i = 0; i < c->sampleCount(); ++i) c->data()[i] = SampleAt(i);
    return c;
  }();
  return *clip;
}

void Quiet() {
  static bool done = false;
  if (!done) engine::AppLog::SetSink([](std::string_view) {});
  done = true;
}

void BM_ConvertOnly(benchmark::State& state) {
  const engine::AudioClip& take = Take();
  std::vector<uint8_t> out(take.sampleCount() * 2);
  for (auto _ : state) {
    OV::AudioRecorder::ConvertSamples(take.data(), take.sampleCount(), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_ConvertOnly)->Unit(benchmark::kMillisecond);

// The recorder's CreateEmpty + ConvertAndWrite + WriteHeader, as Save runs them.
void BM_RecorderConvertAndWrite(benchmark::State& state) {
  Quiet();
  const engine::AudioClip& take = Take();
  const std::string path = (BenchDir() / "ours.wav").string();
  OV::AudioRecorder recorder;
  for (auto _ : state) {
    fs::remove(path);  // the stream only ever creates a new file
    auto stream = recorder.CreateEmpty(path);
    recorder.ConvertAndWrite(*stream, take);
    recorder.WriteHeader(*stream, take);
    stream->Close();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(44 + take.sampleCount() * 2));
}
BENCHMARK(BM_RecorderConvertAndWrite)->Unit(benchmark::kMillisecond);

void BM_LibsndfileWrite(benchmark::State& state) {
  const engine::AudioClip& take = Take();
  const std::string path = (BenchDir() / "sndfile.wav").string();
  for (auto _ : state) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
      state.SkipWithError(sf_strerror(nullptr));
      return;
    }
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_count_t written = sf_write_float(f, take.data(), static_cast<sf_count_t>(take.sampleCount()));
    sf_close(f);
    if (written != static_cast<sf_count_t>(take.sampleCount())) {
      state.SkipWithError("short write");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(44 + take.sampleCount() * 2));
}
BENCHMARK(BM_LibsndfileWrite)->Unit(benchmark::kMillisecond);

// A take saved so that it survives a power cut, on both sides the same steps: written
// under a temporary name, its data forced to the disk (fsync), renamed into place, the
// folder forced too. Ours is the recorder's Save; libsndfile writes the same buffer
// into a descriptor the bench makes durable the same way.
void BM_DurableSave(benchmark::State& state) {
  Quiet();
  const engine::AudioClip& take = Take();
  const fs::path dir = BenchDir() / "durable";
  fs::create_directories(dir);
  OV::AudioRecorder recorder;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(dir / "take.wav");
    state.ResumeTiming();
    if (!recorder.Save(dir.string(), "take.wav", &take)) {
      state.SkipWithError("the save failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(44 + take.sampleCount() * 2));
}
BENCHMARK(BM_DurableSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DurableSaveLibsndfile(benchmark::State& state) {
  const engine::AudioClip& take = Take();
  const fs::path dir = BenchDir() / "durable-sndfile";
  fs::create_directories(dir);
  const std::string partial = (dir / "take.wav.partial").string(), path = (dir / "take.wav").string();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(path);
    state.ResumeTiming();
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = fd >= 0 ? sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE) : nullptr;
    if (!f) {
      state.SkipWithError("libsndfile could not open the file");
      return;
    }
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t written = sf_write_float(f, take.data(), static_cast<sf_count_t>(take.sampleCount()));
    sf_close(f);
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = written == static_cast<sf_count_t>(take.sampleCount()) && ::fsync(fd) == 0 &&
                    ::close(fd) == 0 && std::rename(partial.c_str(), path.c_str()) == 0 && dirFd >= 0 &&
                    ::fsync(dirFd) == 0;
    if (dirFd >= 0) ::close(dirFd);
    if (!ok) {
      state.SkipWithError("the durable write failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(44 + take.sampleCount() * 2));
}
BENCHMARK(BM_DurableSaveLibsndfile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Playing the longest take the recorder makes, as the player's request does it: started
// in the frame of the press, asked once a frame until done. Time: from the press to the
// clip. Counter held_ms: the longest any one frame spent in the request (the goal: under
// about 50 ms); frames: how many frames the load took.
void BM_LoadLongestTake(benchmark::State& state) {
  Quiet();
  const fs::path dir = BenchDir();
  const std::string name = "longest.wav";
  OV::AudioRecorder recorder;
  if (!recorder.Save(dir.string(), name, &Take())) {
    state.SkipWithError("cannot write the take");
    return;
  }
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  double held = 0;
  int frames = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    auto request = std::make_unique<OV::AudioClipRequest>("file://" + (dir / name).string());
    held = std::max(held, ms(Clock::now() - t0));
    frames = 0;
    for (;;) {
      // A frame of a 60 Hz display passes between two asks.
      engine::Engine::Get().RunFrame(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::microseconds(16667));
      ++frames;
      t0 = Clock::now();
      const bool done = request->isDone();
      held = std::max(held, ms(Clock::now() - t0));
      if (done) break;
    }
    if (!request->clip()) {
      state.SkipWithError(request->error().c_str());
      return;
    }
    benchmark::DoNotOptimize(request->clip()->data());
    state.PauseTiming();
    request.reset();
    state.ResumeTiming();
  }
  state.counters["held_ms"] = held;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_LoadLongestTake)->Unit(benchmark::kMillisecond);

// A capture device that the benchmark speaks into.
class BenchMicrophone : public engine::MicrophoneBackend {
 public:
  bool StartCapture(const std::string&, int, engine::MicSampleRing& r, std::string&) override {
    ring = &r;
    return true;
  }
  void StopCapture() override { ring = nullptr; }
  engine::MicSampleRing* ring = nullptr;
};

// Record `seconds` through the engine's microphone (delivered in 1/60 s blocks through
// the capture ring, pumped once a frame), then stop and save as the record button does,
// with fsync and rename.
// Counters: the take's size in memory, the peak heap from the start of the take, and what
// the stop-and-save added on top of the recording itself, in takes.
void BM_RecordAndSave(benchmark::State& state) {
  Quiet();
  const int seconds = static_cast<int>(state.range(0));
  const size_t total = static_cast<size_t>(seconds) * kRate;
  const fs::path dir = BenchDir();
  const float* source = Take().data();  // made before the heap is measured
  const size_t blockSize = kRate / 60;
  double peakOverTake = 0, saveOverTake = 0, takeMB = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine::Engine::Reset();
    auto backend = std::make_unique<BenchMicrophone>();
    BenchMicrophone* mic = backend.get();
    engine::Microphone::current().SetBackend(std::move(backend));
    engine::Scene scene("bench");
    engine::GameObject* button = scene.CreateObject("RecordButton");
    auto* voice = button->AddComponent<engine::AudioSource>();
    auto* recorder = button->AddComponent<OV::AudioRecorder>();
    recorder->audioSource = voice;
    const long long base = ResetPeak();
    state.ResumeTiming();

    voice->SetClip(engine::Microphone::current().Start("", false, kSeconds, kRate));
    size_t spoken = 0;
    while (spoken < total) {
      size_t n = std::min(blockSize, total - spoken);
      mic->ring->Write(source + spoken, n);
      spoken += n;
      engine::Microphone::current().Pump();
    }
    const long long beforeStop = gLive.load();
    const long long peakRecording = gPeak.load();
    ResetPeak();
    recorder->EndRecording(voice);
    recorder->Save(dir.string(), "recording-bench.wav", voice->clip().get());
    const long long peakSaving = gPeak.load();

    state.PauseTiming();
    const double take = static_cast<double>(voice->clip()->sampleCount() * sizeof(float));
    takeMB = take / 1e6;
    peakOverTake = static_cast<double>(std::max(peakRecording, peakSaving) - base) / take;
    saveOverTake = static_cast<double>(peakSaving - beforeStop) / take;
    voice->SetClip(nullptr);
    engine::Engine::Reset();
    state.ResumeTiming();
  }
  state.counters["take_MB"] = takeMB;
  state.counters["peak_in_takes"] = peakOverTake;
  state.counters["save_adds_takes"] = saveOverTake;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(44 + total * 2));
}
BENCHMARK(BM_RecordAndSave)->Arg(300)->Arg(120)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

