// The real desktop driver in its window (Xvfb): a letter key held while the window loses
// the focus (switching windows) or is minimised is let go, as a finger leaving the
// screen would be; without it the note drones on, since the key's release goes to
// another window.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/DesktopDriver.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"
#include "platform/desktop/AudioOutput.h"
#include "platform/device/Device.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "support/EngineFixture.h"
#include "support/FixtureVoices.h"
#include "support/Subprocess.h"

namespace desktop_test {
using test_support::VirtualDisplay;
namespace fs = std::filesystem;

void Push(Uint32 type, SDL_WindowEventID window = SDL_WINDOWEVENT_NONE) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_WINDOWEVENT) {
    SDL_Window* w = SDL_GetKeyboardFocus();
    e.window.windowID = w ? SDL_GetWindowID(w) : 1;
    e.window.event = static_cast<Uint8>(window);
  } else if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    e.key.keysym.sym = SDLK_a;
  }
  SDL_PushEvent(&e);
}

// The child's surroundings: the virtual display, a sound driver of SDL's, the voices.
void UseDisplay(const std::string& display, const char* audioDriver, const std::string& voices) {
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", audioDriver, 1);
  setenv("SONARIS_VOICES_DIR", voices.c_str(), 1);
}

// The desktop run happens in a child process: the window's libraries keep memory until
// the process ends (a sanitizer build would call it a leak), and the child ends without
// asking. The child starts from the fixture's fresh engine and shows its log lines when
// it fails.
class DesktopRun : public test_support::EngineFixture {
 protected:
  void InChild(const std::function<int()>& run) {
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int status = run();
      if (status != 0)
        for (const std::string& line : log) std::fprintf(stderr, "%s\n", line.c_str());
      std::fflush(nullptr);
      _exit(status);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the app crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the lines above";
  }
  // A fresh folder of the build's named `name`, with the fixture's voices in voices/
  // (`voices` is empty when they could not be written).
  void FreshFolder(const char* name) {
    dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / name;
    fs::remove_all(dir);
    voices = WriteFixtureVoices((dir / "voices").string());
  }
  fs::path dir;
  std::string voices;
};
using DesktopFocus = DesktopRun;
using DesktopSound = DesktopRun;

int RunFocusSteps(const std::string& display, const std::string& voices, const fs::path& dir);

TEST_F(DesktopFocus, LosingTheFocusOrMinimisingLetsGoOfEveryHeldKey) {
  VirtualDisplay x;
  if (x.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  FreshFolder("desktop-focus");
  ASSERT_FALSE(voices.empty());
  InChild([&] { return RunFocusSteps(x.display(), voices, dir); });
}

// 0 when every step held its key and then let go of it.
int RunFocusSteps(const std::string& display, const std::string& voices, const fs::path& dir) {
  UseDisplay(display, "dummy", voices);

  // Every step runs on the main thread after a frame: what the key pass saw is settled.
  struct Step {
    const char* what;
    SDL_WindowEventID event;  // what takes the focus away
  };
  const Step steps[] = {{"the focus goes to another window", SDL_WINDOWEVENT_FOCUS_LOST},
                        {"the window is minimised", SDL_WINDOWEVENT_MINIMIZED}};
  size_t step = 0;
  int phase = 0, wait = 0, mainFrames = 0;
  bool consentDown = false;
  std::vector<std::string> held, released;
  engine::Engine::Get().AddFrameObserver([&] {
    engine::Engine& eng = engine::Engine::Get();
    if (!eng.activeScene()) return;
    if (eng.activeScene()->name() == "first") {
      // The first launch's consent form: accepted as a person would.
      engine::GameObject* accept = eng.activeScene()->Find("ConsentAcceptButton");
      if (!accept) return;
      engine::Vec2 size = engine::Input::current().screenSize;
      engine::Rect r = accept->WorldRect();
      SDL_Event e{};
      e.type = consentDown ? SDL_FINGERUP : SDL_FINGERDOWN;
      e.tfinger.touchId = 1;
      e.tfinger.fingerId = 99;
      e.tfinger.x = ((r.x + r.w / 2) * engine::Camera::ScaleFor(size) + engine::Camera::OffsetFor(size).x) / size.x;
      e.tfinger.y = ((r.y + r.h / 2) * engine::Camera::ScaleFor(size) + engine::Camera::OffsetFor(size).y) / size.y;
      e.tfinger.pressure = consentDown ? 0.0f : 1.0f;
      SDL_PushEvent(&e);
      consentDown = !consentDown;
      return;
    }
    if (++mainFrames < 20 || wait-- > 0) return;
    if (step == std::size(steps)) {
      Push(SDL_QUIT);
      return;
    }
    switch (phase) {
      case 0:  // the letter goes down
        Push(SDL_KEYDOWN);
        wait = 5;
        phase = 1;
        break;
      case 1:  // it rests on its key; then the window loses the focus
        if (engine::Input::touchCount() == 1) held.push_back(steps[step].what);
        Push(SDL_WINDOWEVENT, steps[step].event);
        wait = 5;
        phase = 2;
        break;
      case 2:  // no finger is left, though the letter never came up
        if (engine::Input::touchCount() == 0) released.push_back(steps[step].what);
        Push(SDL_KEYUP);
        if (steps[step].event == SDL_WINDOWEVENT_MINIMIZED) Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
        wait = 5;
        phase = 0;
        ++step;
        break;
    }
  });
  const int status = app::RunDesktop((dir / "data").string());
  const std::vector<std::string> all = {steps[0].what, steps[1].what};
  for (const auto& what : all) {
    if (std::find(held.begin(), held.end(), what) == held.end())
      std::fprintf(stderr, "no key was held before %s\n", what.c_str());
    if (std::find(released.begin(), released.end(), what) == released.end())
      std::fprintf(stderr, "the key stayed held after %s\n", what.c_str());
  }
  return status == 0 && held == all && released == all ? 0 : 1;
}

}  // namespace desktop_test

namespace desktop_test {

// The desktop loop renders the mixer itself when no sound card is open (and only then:
// with a card its callback does). Without that rendering voices never end and replaced
// clips are never freed: a clip that does not loop must come to its end either way.
int RunOneClip(const std::string& display, const std::string& voices, const fs::path& dir, const char* audioDriver) {
  UseDisplay(display, audioDriver, voices);
  int mainFrames = 0, voice = -1;
  bool ended = false;
  engine::Engine::Get().AddFrameObserver([&] {
    engine::Engine& eng = engine::Engine::Get();
    if (!eng.activeScene()) return;
    ++mainFrames;
    engine::Mixer& mixer = eng.mixer();
    if (mainFrames == 10) {
      voice = mixer.CreateVoice();
      mixer.SetClip(voice, engine::AudioClip::Create("tenth", 4800, 1, 48000));  // 0.1 s
      mixer.Play(voice);
    } else if (voice >= 0 && !ended && !mixer.IsPlaying(voice)) {
      ended = true;
    }
    if (ended || mainFrames > 600) {
      SDL_Event q{};
      q.type = SDL_QUIT;
      SDL_PushEvent(&q);
    }
  });
  const int status = app::RunDesktop((dir / "data").string());
  if (!ended) std::fprintf(stderr, "with the %s sound driver the clip never ended\n", audioDriver);
  return status == 0 && ended ? 0 : 1;
}

TEST_F(DesktopSound, AClipComesToItsEndWithASoundCardAndWithout) {
  VirtualDisplay x;
  if (x.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  FreshFolder("desktop-one-clip");
  ASSERT_FALSE(voices.empty());
  // "dummy" is a sound card that plays into nothing; a driver that does not exist
  // leaves the app without one ("sound is off").
  for (const char* driver : {"dummy", "no-such-driver"}) {
    SCOPED_TRACE(driver);
    InChild([&] { return RunOneClip(x.display(), voices, dir, driver); });
  }
}

}  // namespace desktop_test

namespace desktop_test {

// With a sound card open its callback is the mixer's only renderer: the loop must not
// render on the main thread as well (two threads in the mixer at once, and time running
// at twice its pace). SDL's "disk" card writes every frame its callbacks render to a
// file; the mixer's tap sees every frame rendered by anyone. The tap may see fewer (it
// is turned on after the card starts), never more.
int RunOnTheDiskCard(const std::string& display, const std::string& voices, const fs::path& dir, const fs::path& raw) {
  UseDisplay(display, "disk", voices);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  int mainFrames = 0;
  size_t tapped = 0;
  std::vector<float> sink(1 << 16);
  auto drain = [&] {
    engine::Mixer& mixer = engine::Engine::Get().mixer();
    for (size_t n; (n = mixer.ReadOutputTap(sink.data(), sink.size())) > 0;) tapped += n;
  };
  engine::Engine::Get().AddFrameObserver([&] {
    engine::Engine& eng = engine::Engine::Get();
    if (!eng.activeScene()) return;
    if (++mainFrames == 1) eng.mixer().SetOutputTap(true);
    drain();
    if (mainFrames > 90) {
      SDL_Event q{};
      q.type = SDL_QUIT;
      SDL_PushEvent(&q);
    }
  });
  const int status = app::RunDesktop((dir / "data").string());
  drain();  // the card is closed: nothing renders any more
  std::error_code ec;
  const size_t cardFrames = static_cast<size_t>(fs::file_size(raw, ec)) / (2 * sizeof(float));
  if (ec) std::fprintf(stderr, "the disk card wrote no file\n");
  // A period the callback rendered but the closing card did not write is slack.
  const bool once = !ec && tapped > 0 && tapped <= cardFrames + 2 * desktop::AudioOutput::kFallbackPeriodFrames;
  if (!once) std::fprintf(stderr, "the mixer rendered %zu frames, the card played %zu\n", tapped, cardFrames);
  return status == 0 && once ? 0 : 1;
}

TEST_F(DesktopSound, WithASoundCardOnlyItsCallbackRendersTheMixer) {
  VirtualDisplay x;
  if (x.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  bool disk = false;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) disk = disk || std::string(SDL_GetAudioDriver(i)) == "disk";
  if (!disk) GTEST_SKIP() << "SDL has no disk sound driver";
  FreshFolder("desktop-disk-card");
  ASSERT_FALSE(voices.empty());
  InChild([&] { return RunOnTheDiskCard(x.display(), voices, dir, dir / "card.raw"); });
}

}  // namespace desktop_test

namespace desktop_test {

// A card with nothing to play goes to sleep after the quiet spell (no callback runs,
// so no thread of the app wakes every period), and a sound that starts while it sleeps
// wakes it before anything renders the sound: the card plays the clip whole, from its
// first sample. Were the start rendered into nothing on the main thread, the card
// would hear only its end, or nothing.
struct CardCount {
  static inline std::atomic<long> blocks{0};
  static inline std::atomic<long> soundingFrames{0};
  static void Tap(const float* block, int frames) {
    blocks.fetch_add(1, std::memory_order_relaxed);
    long sounding = 0;
    for (int i = 0; i < frames; ++i) sounding += block[2 * i] != 0.0f;
    soundingFrames.fetch_add(sounding, std::memory_order_relaxed);
  }
};

int RunSleepingCard(const std::string& display, const std::string& voices, const fs::path& dir) {
  UseDisplay(display, "dummy", voices);
  constexpr int kClipFrames = 4800;  // 0.1 s of a steady level, no attack
  Uint64 upAt = 0;
  long blocksAsleep = -1, blocksLater = -1;
  int voice = -1;
  bool played = false;
  std::vector<std::string> faults;
  engine::Engine::Get().AddFrameObserver([&] {
    engine::Engine& eng = engine::Engine::Get();
    if (!eng.activeScene()) return;
    const Uint64 now = SDL_GetTicks64();
    if (upAt == 0) upAt = now;
    engine::Mixer& mixer = eng.mixer();
    if (blocksAsleep < 0 && now - upAt > 600) {
      blocksAsleep = CardCount::blocks.load();
    } else if (blocksLater < 0 && now - upAt > 1000) {
      blocksLater = CardCount::blocks.load();
      auto clip = engine::AudioClip::Create("steady", kClipFrames, 1, 48000);
      std::fill_n(clip->data(), kClipFrames, 0.25f);
      voice = mixer.CreateVoice();
      mixer.SetClip(voice, std::move(clip));
      mixer.Play(voice);
      played = true;
    } else if (played && !mixer.IsPlaying(voice) && now - upAt > 1300) {
      SDL_Event q{};
      q.type = SDL_QUIT;
      SDL_PushEvent(&q);
    }
    if (now - upAt > 5000) {
      faults.push_back("the clip never ended");
      SDL_Event q{};
      q.type = SDL_QUIT;
      SDL_PushEvent(&q);
    }
  });
  app::DesktopProbe probe;
  probe.soundTap = &CardCount::Tap;
  probe.soundSleepAfter = 0.2;
  const int status = app::RunDesktop((dir / "data").string(), probe);
  if (blocksAsleep <= 0) faults.push_back("the card played nothing before its quiet spell");
  if (blocksLater != blocksAsleep) faults.push_back("the card kept playing silence after its quiet spell");
  // A declick ramp at either end may add or take a few frames; a start rendered into
  // nothing would take a whole frame's worth (100 ms in an idle loop).
  const long heard = CardCount::soundingFrames.load();
  if (heard < kClipFrames - engine::Mixer::kDeclickFrames || heard > kClipFrames + engine::Mixer::kDeclickFrames)
    faults.push_back("the card played " + std::to_string(heard) + " sounding frames of the clip's " + std::to_string(kClipFrames));
  for (const std::string& fault : faults) std::fprintf(stderr, "%s\n", fault.c_str());
  return status == 0 && faults.empty() ? 0 : 1;
}

TEST_F(DesktopSound, AQuietCardSleepsAndTheFirstSoundWakesItWhole) {
  VirtualDisplay x;
  if (x.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  FreshFolder("desktop-sleeping-card");
  ASSERT_FALSE(voices.empty());
  InChild([&] { return RunSleepingCard(x.display(), voices, dir); });
}

}  // namespace desktop_test
