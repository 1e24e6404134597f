// Touch-to-sound latency of the whole desktop app, and what the app costs in CPU.
//
// The real desktop driver runs in this process: its window (on an X display, for
// instance Xvfb through xvfb-run), its loop, its input mapping, the engine and the
// sound card, which is SDL's "disk" driver writing into /dev/null. Another thread
// injects SDL events (touch, left mouse button, computer key; each wakes the loop as the
// display's connection does when the window system has input) and MIDI notes (into a
// MIDI queue of the app's, as a port's thread would) at random moments, so
// they fall at every phase of the display frame and of the sound period, and takes the
// time of each. A tap on the sound card's thread takes the time each block comes out
// of the mixer; the first non-silent sample after a press, counted on that clock (block
// time + its place in the block / 48000 Hz), ends the measure. The sound card's
// own buffering comes on top and differs per device; it is not part of this measure.
//
// The disk driver paces its callbacks in whole milliseconds (SDL_DISKAUDIODELAY): the
// bench asks for the next whole millisecond above the period (3 ms for 128 frames,
// 6 ms for 256), so a press waits for the next callback at least as long as it would
// on a real card.
//
//   xvfb-run -a build/bench/window_latency_bench [--presses N] [--period-ms MS] [--sleep-after S]
//   xvfb-run -a build/bench/window_latency_bench --cpu SECONDS [--period-ms MS] [--sleep-after S]
//
// The first prints mean and worst latency per input kind over N presses each (1000 by
// default); the second the CPU the process spends (getrusage) over SECONDS idle, then
// over SECONDS with ten fingers held on ten keys. --sleep-after sets the quiet spell
// after which the app closes its sound card (10 s in the app): under a second, every
// press first waits for the card to sleep, so each one is a first strike after a
// silence and pays for opening the card again; for --cpu, the idle measure starts
// once the card sleeps (with a spell over a minute, at once, the card awake).
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/DesktopDriver.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"
#include "platform/desktop/LoopWait.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/midi/MidiQueue.h"
#include "scenes/KeyTouchPoint.h"

namespace {
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

constexpr int kChannels = engine::Mixer::kChannels;
constexpr double kRate = engine::Mixer::kSampleRate;
// The ten keys of the held chord, C4 first (the one every press plays).
const char* const kChord[] = {"C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5", "D5", "E5"};
constexpr int kChordSize = 10;

// What the app's main thread tells the injector (set in a frame observer).
struct AppSide {
  std::atomic<bool> ready{false};
  std::atomic<bool> quit{false};
  float pointX[kChordSize] = {}, pointY[kChordSize] = {};  // window pixels, set before ready
  float windowW = 1, windowH = 1;
  Uint32 windowId = 0;
  engine::MidiQueue* midi = nullptr;  // one more MIDI port; this bench's injector feeds it
};

// The sound as it comes out of the callback, block by block: the tap runs on the sound
// card's thread right after the mixer, so it only reads the clock and stores atomics.
class SoundWatch {
 public:
  static SoundWatch& Get() {
    static SoundWatch watch;
    return watch;
  }
  static void Tap(const float* block, int frames) { Get().Block(block, frames); }

  // Arms for one press: the next non-silent sample after this call ends it.
  void Arm() {
    heard_.store(-1.0);
    armed_.store(true);
  }
  double heard() const { return heard_.load(); }  // seconds on the steady clock, -1 until heard
  long silentFrames() const { return silentRun_.load(); }
  long blocks() const { return blocks_.load(); }
  // True once no block has come for `seconds`: the app has closed the card.
  bool Asleep(double seconds) const { return Seconds(Clock::now()) - lastBlockAt_.load() > seconds; }
  int period() const { return period_.load(); }

 private:
  void Block(const float* block, int frames) {
    const double now = Seconds(Clock::now());
    period_.store(frames);
    blocks_.fetch_add(1);
    lastBlockAt_.store(now);
    for (int i = 0; i < frames; ++i) {
      if (block[i * kChannels] != 0.0f || block[i * kChannels + 1] != 0.0f) {
        silentRun_.store(0);
        if (armed_.exchange(false)) heard_.store(now + i / kRate);
      } else {
        silentRun_.fetch_add(1);
      }
    }
  }
  std::atomic<bool> armed_{false};
  std::atomic<double> heard_{-1.0};
  std::atomic<long> silentRun_{0};
  std::atomic<long> blocks_{0};
  std::atomic<double> lastBlockAt_{0.0};
  std::atomic<int> period_{0};
};

enum class Kind { Touch, Mouse, Key, Midi };
const char* Name(Kind k) {
  return k == Kind::Touch ? "touch" : k == Kind::Mouse ? "mouse" : k == Kind::Key ? "key" : "midi";
}

void Push(const AppSide& app, Kind kind, bool down, int finger = 0) {
  if (kind == Kind::Midi) {
    // Note on or off for C4 (note 60), as a port's thread pushes it.
    const uint8_t bytes[3] = {static_cast<uint8_t>(down ? 0x90 : 0x80), 60, static_cast<uint8_t>(down ? 100 : 0)};
    if (app.midi) app.midi->Push(bytes, 3, engine::MidiQueue::Now());
    return;
  }
  SDL_Event e{};
  switch (kind) {
    case Kind::Touch:
      e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
      e.tfinger.timestamp = SDL_GetTicks();
      e.tfinger.touchId = 1;
      e.tfinger.fingerId = 1 + finger;
      e.tfinger.x = app.pointX[finger] / app.windowW;
      e.tfinger.y = app.pointY[finger] / app.windowH;
      e.tfinger.pressure = down ? 1.0f : 0.0f;
      e.tfinger.windowID = app.windowId;
      break;
    case Kind::Mouse:
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.timestamp = SDL_GetTicks();
      e.button.windowID = app.windowId;
      e.button.which = 0;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = static_cast<int>(app.pointX[0]);
      e.button.y = static_cast<int>(app.pointY[0]);
      break;
    case Kind::Midi:
      break;
    case Kind::Key:
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.timestamp = SDL_GetTicks();
      e.key.windowID = app.windowId;
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = SDL_SCANCODE_A;  // C4 on the home row at the start octave
      e.key.keysym.sym = SDLK_a;
      break;
  }
  SDL_PushEvent(&e);
  // Input from the window system wakes the loop through the display's connection; an
  // event pushed from this thread arrives beside it, so it rings the loop as that would.
  desktop::LoopWait::Ring();
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

struct Stats {
  std::vector<double> ms;
  long missed = 0;
  long unsilent = 0;
  void Print(const char* what) const {
    if (ms.empty()) {
      std::printf("%-6s no press was heard (missed %ld)\n", what, missed);
      return;
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    double mean = 0;
    for (double v : ms) mean += v;
    mean /= static_cast<double>(ms.size());
    auto pct = [&](double p) { return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * sorted.size()))]; };
    std::printf("%-6s presses %zu  mean %.2f ms  median %.2f  p99 %.2f  worst %.2f ms  best %.2f  missed %ld  unsilent %ld\n",
                what, ms.size(), mean, pct(0.5), pct(0.99), sorted.back(), sorted.front(), missed, unsilent);
  }
};

// No block for this long means the card sleeps (the disk card's period is at most 6 ms).
constexpr double kAsleepAfterSeconds = 0.05;

void Latency(AppSide& app, SoundWatch& sound, int presses, bool afterSleep) {
  std::mt19937 rng(20261223);
  std::uniform_real_distribution<double> pause(0.0, 0.040);
  for (Kind kind : {Kind::Touch, Kind::Mouse, Kind::Key, Kind::Midi}) {
    Stats stats;
    for (int n = 0; n < presses; ++n) {
      // Silence first, then a random wait: the press lands anywhere in a frame and a period.
      if (!WaitFor([&] { return sound.silentFrames() > 4 * 256; }, 2.0)) {
        ++stats.unsilent;  // the last press still sounds: a key did not let go
        std::printf("%s press %d: still sounding 2 s after the last release\n", Name(kind), n);
      }
      if (afterSleep && !WaitFor([&] { return sound.Asleep(kAsleepAfterSeconds); }, 5.0))
        std::printf("%s press %d: the card did not sleep within 5 s\n", Name(kind), n);
      std::this_thread::sleep_for(std::chrono::duration<double>(pause(rng)));
      sound.Arm();
      const double t0 = Seconds(Clock::now());
      Push(app, kind, true);
      bool heard = WaitFor([&] { return sound.heard() >= 0; }, 0.5);
      Push(app, kind, false);
      if (!heard) {
        ++stats.missed;
        std::printf("%s press %d: not heard within 0.5 s\n", Name(kind), n);
        continue;
      }
      stats.ms.push_back(1000.0 * (sound.heard() - t0));
    }
    stats.Print(Name(kind));
  }
  std::printf("sound blocks %ld of %d frames\n", sound.blocks(), sound.period());
}

double CpuSeconds() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + 1e-6 * static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec);
}

void Cpu(AppSide& app, SoundWatch& sound, double seconds, double sleepAfter) {
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // A spell longer than a minute is there to keep the card awake: measure it awake.
  if (sleepAfter <= 60 && !WaitFor([&] { return sound.Asleep(kAsleepAfterSeconds); }, sleepAfter + 2))
    std::printf("the card was still playing %.1f s after the last sound\n", sleepAfter + 2);
  auto measure = [&](const char* what) {
    double c0 = CpuSeconds();
    auto w0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double wall = std::chrono::duration<double>(Clock::now() - w0).count();
    double cpu = CpuSeconds() - c0;
    std::printf("%-18s cpu %.2f s over %.1f s: %.1f %% of one core\n", what, cpu, wall, 100.0 * cpu / wall);
  };
  measure("idle");
  for (int f = 0; f < kChordSize; ++f) Push(app, Kind::Touch, true, f);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  measure("ten keys held");
  for (int f = 0; f < kChordSize; ++f) Push(app, Kind::Touch, false, f);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each result as it is known
  int presses = 1000;
  double cpuSeconds = 0;
  int periodMs = 3;
  double sleepAfter = app::DesktopProbe{}.soundSleepAfter;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--presses") presses = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--cpu") cpuSeconds = std::atof(argv[i + 1]);
    else if (a == "--period-ms") periodMs = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--sleep-after") sleepAfter = std::max(0.0, std::atof(argv[i + 1]));
  }
  if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
    std::fprintf(stderr, "needs an X display: xvfb-run -a %s\n", argv[0]);
    return 1;
  }
  fs::path dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / "bench-window-latency";
  fs::remove_all(dir);
  fs::create_directories(dir);
  setenv("SONARIS_VOICES_DIR", (fs::path(SONARIS_BINARY_DIR) / "voices").string().c_str(), 0);  // the built voices
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", std::to_string(periodMs).c_str(), 1);

  SoundWatch& sound = SoundWatch::Get();
  AppSide app;
  long long mainFrames = 0;
  bool consentDown = false;
  engine::Engine::Get().AddFrameObserver([&] {
    engine::Engine& eng = engine::Engine::Get();
    if (app.quit.load()) {
      SDL_Event q{};
      q.type = SDL_QUIT;
      SDL_PushEvent(&q);
      return;
    }
    if (app.ready.load() || !eng.activeScene()) return;
    if (eng.activeScene()->name() == "first") {
      // A first launch asks for consent in a dialog of the window: accept it as a person
      // would, a finger down on the button and then up.
      engine::GameObject* accept = eng.activeScene()->Find("ConsentAcceptButton");
      if (!accept) return;
      engine::Vec2 size = engine::Input::current().screenSize;
      engine::Rect r = accept->WorldRect();
      float scale = engine::Camera::ScaleFor(size);
      engine::Vec2 offset = engine::Camera::OffsetFor(size);
      SDL_Event e{};
      e.type = consentDown ? SDL_FINGERUP : SDL_FINGERDOWN;
      e.tfinger.touchId = 1;
      e.tfinger.fingerId = 99;
      e.tfinger.x = ((r.x + r.w / 2) * scale + offset.x) / size.x;
      e.tfinger.y = ((r.y + r.h / 2) * scale + offset.y) / size.y;
      e.tfinger.pressure = consentDown ? 0.0f : 1.0f;
      SDL_PushEvent(&e);
      consentDown = !consentDown;
      return;
    }
    if (eng.activeScene()->name() != "main") return;
    if (++mainFrames < 30) return;
    for (int f = 0; f < kChordSize; ++f) {
      std::optional<engine::Vec2> p = scenes::KeyTouchPoint(kChord[f]);
      if (!p) return;
      app.pointX[f] = p->x;
      app.pointY[f] = p->y;
    }
    app.windowW = engine::Input::current().screenSize.x;
    app.windowH = engine::Input::current().screenSize.y;
    SDL_Window* w = SDL_GetKeyboardFocus();
    app.windowId = w ? SDL_GetWindowID(w) : 1;
    app.ready.store(true);
  });

  std::thread injector([&] {
    if (!WaitFor([&] { return app.ready.load() && sound.blocks() > 10; }, 60)) {
      std::fprintf(stderr, "the app did not come up\n");
    } else if (cpuSeconds > 0) {
      Cpu(app, sound, cpuSeconds, sleepAfter);
    } else {
      Latency(app, sound, presses, sleepAfter < 1.0);
    }
    app.quit.store(true);
  });
  app::DesktopProbe probe;
  probe.soundTap = &SoundWatch::Tap;
  probe.soundSleepAfter = sleepAfter;
  probe.midiSource = [&](engine::MidiQueue& queue) { app.midi = &queue; };
  int status = app::RunDesktop((dir / "data").string(), probe);
  app.quit.store(true);
  injector.join();
  if (sound.period() > 0 && periodMs != static_cast<int>(std::ceil(1000.0 * sound.period() / kRate)))
    std::printf("note: %d-frame periods want --period-ms %d\n", sound.period(),
                static_cast<int>(std::ceil(1000.0 * sound.period() / kRate)));
  return status;
}
