#include "scenes/Voices.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "BuildSettings.h"
#include "base/AppData.h"
#include "platform/audio/WavFile.h"
#include "platform/core/AppLog.h"
#include "platform/core/Aside.h"
#include "platform/core/Engine.h"
#include "platform/sound/AudioSource.h"

namespace scenes {

namespace {
constexpr float kLowestAttack = 0.17f;   // C3
constexpr float kHighestAttack = 0.04f;  // D6
constexpr float kRelease = 0.03f;        // a free reed rings down in some 15 to 40 ms
}  // namespace

namespace {
const std::string& Directory() {
  static const std::string dir = VoicesDirectory();
  return dir;
}

std::string VoicePath(const std::string& keyName) { return Directory() + "/" + keyName + ".wav"; }

// The voices stay 16-bit as their files are: half the memory, and the same sound. They
// are the program's own files, so each clip plays its file mapped into memory: no copy,
// and no buffer to read it into.
engine::WavLoadResult ReadVoice(const std::string& path, const std::string& keyName) {
  PrepareVoiceFile(path);
  engine::WavLoadLimits limits;
  limits.keepPcm16 = true;
  limits.mapPcm16 = true;
  return engine::LoadWav(path, keyName, limits);
}

// The voices being read ahead: one future per key, taken (and forgotten) by LoadVoice.
struct Preload {
  std::map<std::string, std::future<engine::WavLoadResult>> pending;
  std::vector<std::thread> workers;

  void Join() {
    for (auto& w : workers) w.join();
    workers.clear();
  }
  ~Preload() { Join(); }  // a run that ends early does not leave a worker running
};

// With the engine: a reset engine (a test, a relaunch) has joined the last run's workers,
// so no thread of it is left to a forked child.
Preload& Preloaded() { return engine::Engine::Get().Service<Preload>(); }
}  // namespace

void PreloadVoices() {
  Preload& p = Preloaded();
  p.Join();
  p.pending.clear();
  // Without threads of its own each voice is read when its key binds it.
  if (engine::AsideLaunch() != std::launch::async) return;
  const std::vector<std::string>& keys = OV::AppData::ALL_KEY_NAMES;
  // The promises live as long as the workers: shared, since a thread outlives this call.
  auto jobs = std::make_shared<std::vector<std::pair<std::string, std::promise<engine::WavLoadResult>>>>();
  for (const std::string& key : keys) {
    jobs->emplace_back(key, std::promise<engine::WavLoadResult>());
    p.pending[key] = jobs->back().second.get_future();
  }
  const std::string dir = Directory();  // resolved here: SDL's base path is asked on the main thread
  auto next = std::make_shared<std::atomic<size_t>>(0);
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  for (unsigned t = 0; t < threads; ++t) {
    p.workers.emplace_back([jobs, next, dir] {
      for (size_t i; (i = next->fetch_add(1)) < jobs->size();) {
        auto& [key, promise] = (*jobs)[i];
        promise.set_value(ReadVoice(dir + "/" + key + ".wav", key));
      }
    });
  }
}

namespace {
// The reeds loaded so far, by path, and the one worker that reads the others.
struct Reeds {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::string> queue;                            // paths to read
  std::map<std::string, engine::WavLoadResult> done;       // read, not yet taken
  std::map<std::string, std::shared_ptr<engine::AudioClip>> loaded;  // main thread only
  std::set<std::string> asked;                              // main thread only
  std::thread worker;
  bool quit = false;

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return quit || !queue.empty(); });
      if (quit) return;
      const std::string path = queue.front();
      queue.pop_front();
      lock.unlock();
      engine::WavLoadResult result = ReadVoice(path, std::filesystem::path(path).stem().string());
      lock.lock();
      done[path] = std::move(result);
    }
  }
  ~Reeds() {
    {
      std::lock_guard lock(mutex);
      quit = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
  }
};

Reeds& TheReeds() {
  static Reeds reeds;
  return reeds;
}

std::string ReedPath(int bank, const std::string& note) {
  const char* folder = bank == 0 ? "/bass/" : bank == 2 ? "/upper/" : "/";
  return Directory() + folder + note + ".wav";
}
}  // namespace

bool& ReedsAtOnce() {
  static bool atOnce = false;
  return atOnce;
}

void LoadReedsAtOnce(bool atOnce) { ReedsAtOnce() = atOnce; }

std::shared_ptr<engine::AudioClip> ReedVoice(int bank, const std::string& note) {
  if (note.empty()) return nullptr;
  Reeds& r = TheReeds();
  const std::string path = ReedPath(bank, note);
  if (auto it = r.loaded.find(path); it != r.loaded.end()) return it->second;
  // Without threads of its own (the browser) a reed is read when it is asked for.
  if (ReedsAtOnce() || engine::AsideLaunch() != std::launch::async) {
    engine::WavLoadResult result = ReadVoice(path, std::filesystem::path(path).stem().string());
    if (!result.clip) engine::EngineError("Voices", "cannot load " + path + ": " + result.error);
    return r.loaded[path] = result.clip;
  }
  std::lock_guard lock(r.mutex);
  if (auto it = r.done.find(path); it != r.done.end()) {
    std::shared_ptr<engine::AudioClip> clip = it->second.clip;
    if (!clip) engine::EngineError("Voices", "cannot load " + path + ": " + it->second.error);
    r.done.erase(it);
    r.loaded[path] = clip;  // a failure too: it is said once
    return clip;
  }
  if (r.asked.insert(path).second) {
    r.queue.push_back(path);
    if (!r.worker.joinable()) r.worker = std::thread([&r] { r.Run(); });
    r.wake.notify_one();
  }
  return nullptr;
}

std::shared_ptr<engine::AudioClip> LoadVoice(const std::string& keyName) {
  const std::string path = VoicePath(keyName);
  engine::WavLoadResult result;
  Preload& p = Preloaded();
  if (auto it = p.pending.find(keyName); it != p.pending.end()) {
    result = it->second.get();
    p.pending.erase(it);
  } else {
    result = ReadVoice(path, keyName);
  }
  if (!result.clip) {
    engine::EngineError("Voices", "cannot load " + path + ": " + result.error);
    return nullptr;
  }
  return result.clip;
}

}  // namespace scenes

namespace scenes {

void SetUpKeyVoice(engine::AudioSource& voice, const std::string& keyName) {
  const auto& keys = OV::AppData::ALL_KEY_NAMES;
  const auto at = std::find(keys.begin(), keys.end(), keyName);
  const float height = at == keys.end() ? 0.5f : static_cast<float>(at - keys.begin()) / static_cast<float>(keys.size() - 1);
  std::shared_ptr<engine::AudioClip> clip = LoadVoice(keyName);
  if (clip) TheReeds().loaded[ReedPath(1, keyName)] = clip;  // the scale changer finds it again
  voice.SetClip(std::move(clip));
  voice.SetLoop(true);
  voice.SetBellows(true);
  voice.SetAttack(kLowestAttack * std::pow(kHighestAttack / kLowestAttack, height));
  voice.SetRelease(kRelease);
  for (int i = 0; i < 2; ++i) {
    engine::AudioSource* reed = voice.AddLayer();
    reed->SetBellows(true);
    reed->SetAttack(voice.attack());
    reed->SetRelease(kRelease);
  }
}

}  // namespace scenes
