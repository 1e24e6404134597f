// The desktop driver: an SDL2 window drawing the scene as it stands, touches, mouse and
// the computer keyboard as input, the sound card playing the mixer, the microphone over
// SDL2 capture, the app going to the background when the window is minimised, and the
// shell's desktop edges (DesktopShell: addresses, the share sheet and the consent form as
// dialogs in the window, quitting, the push inbox). The self-check that runs in place of
// a person is in DesktopSmoke.
#include "app/DesktopDriver.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppStartup.h"
#include "app/DesktopShell.h"
#include "app/DesktopShortcuts.h"
#include "app/DesktopSmoke.h"
#include "app/PageHooks.h"
#include "app/QuitSignals.h"
#include "app/ComputerKeys.h"
#include "base/AppData.h"
#include "platform/core/AppLog.h"
#include "platform/audio/Mixer.h"
#include "platform/core/AppLog.h"
#include "platform/core/Aside.h"
#include "platform/core/Engine.h"
#include "platform/core/LogFile.h"
#include "platform/core/SaveThread.h"
#include "platform/desktop/AudioOutput.h"
#include "platform/desktop/Fonts.h"
#include "platform/desktop/FrameLoop.h"
#include "platform/desktop/InputMapper.h"
#include "platform/desktop/LoopWait.h"
#include "platform/desktop/Pictures.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/SdlMicrophone.h"
#include "platform/desktop/WindowWatch.h"
#include "platform/device/Device.h"
#include "platform/device/Microphone.h"
#include "platform/input/Input.h"
#include "platform/midi/MidiPorts.h"
#include "platform/midi/MidiQueue.h"
#include "platform/ui/PointerRouter.h"
#include "scenes/KeyTouchPoint.h"
#include "scenes/MidiKeys.h"
#include "scenes/Scenes.h"

namespace app {

PixelSize MinimumWindowFor(int w, int h) {
  if (w > h) return {kMinWindowLong, kMinWindowShort};
  return {kMinWindowShort, kMinWindowLong};
}

namespace {

// ---- the keys, as the scene has them -----------------------------------------------

// Where a letter key's finger rests.
std::optional<engine::Vec2> KeyTouchPoint(int index) {
  const auto& names = OV::AppData::ALL_KEY_NAMES;
  if (index < 0 || index >= static_cast<int>(names.size())) return std::nullopt;
  return scenes::KeyTouchPoint(names[static_cast<size_t>(index)]);
}

// ---- the window -----------------------------------------------------------------

SDL_Window* OpenWindow() {
  int w = static_cast<int>(engine::kDesignSize.x), h = static_cast<int>(engine::kDesignSize.y);
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // Keep the landscape shape on a small display.
    float fit = std::min({1.0f, usable.w * 0.9f / w, usable.h * 0.9f / h});
    w = static_cast<int>(w * fit);
    h = static_cast<int>(h * fit);
  }
  SDL_Window* window = SDL_CreateWindow("Sonaris", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  return window;
}

// Without vsync: presenting must not hold the loop until the display's next refresh,
// since a touch that arrives meanwhile would wait that long to sound. The loop keeps
// the display's rate itself.
//
// On a Linux machine without a graphics card (no DRI render node) OpenGL would be
// Mesa's software rasteriser: LLVM loaded (some 60 MB resident) and a thread per core
// kept for the app's life, to draw what SDL's own software renderer draws as fast (the
// pictures are painted beforehand; a frame is a few copies). There the window gets
// SDL's, straight onto the window's own framebuffer.
bool WithoutGraphicsCard() {
#ifdef __linux__
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().starts_with("renderD")) return false;
  return true;
#else
  return false;
#endif
}

SDL_Renderer* OpenRenderer(SDL_Window* window) {
  SDL_Renderer* r = nullptr;
  if (WithoutGraphicsCard()) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return r;
}

engine::Vec2 WindowSize(SDL_Window* window) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return {static_cast<float>(std::max(1, w)), static_cast<float>(std::max(1, h))};
}


// The window, the sound card and the microphone around the running app: Open, then
// PumpEvents and Step until PumpEvents says the user quit, then Close. Between frames
// the loop sleeps until the window system has an event, a MIDI message rings, or the
// next frame is due (LoopWait); fingers, the mouse, keys and MIDI notes are played the
// moment they are seen (the engine's input pass), and Step runs the frame at the
// display's rate and draws it when the picture changed.
class Desktop {
 public:
  Desktop(std::optional<SmokeTest> smoke, const DesktopProbe& probe, bool verbose)
      : eng_(engine::Engine::Get()),
        device_(engine::Device::current()),
        smoke_(std::move(smoke)),
        probe_(probe),
        verbose_(verbose) {}

  // Everything up to the first frame; false (said, and all undone) when the app or the
  // window cannot start. The sound card and the microphone may be missing.
  bool Open(const std::string& dataDir) {
    device_.headless = false;
    device_.platform = engine::Platform::Desktop;
    // The window first, so that it is on the screen while the data directory is checked
    // and the store opened (some milliseconds, a flush to the disk among them).
    window_ = OpenWindow();
    if (!PrepareApp(dataDir)) {
      if (window_) SDL_DestroyWindow(window_);
      window_ = nullptr;
      return false;
    }
    OpenLog();
    // A take's save never holds up a frame; quitting waits for it.
    engine::SaveThread::current().background = engine::AsideLaunch() == std::launch::async;  // none in the browser
    renderer_ = window_ ? OpenRenderer(window_) : nullptr;
    if (!window_ || !renderer_) {
      engine::AppLog::Say(std::string("cannot open a window: ") + SDL_GetError());
      if (window_) SDL_DestroyWindow(window_);
      window_ = nullptr;
      StopApp();
      CloseLog();
      return false;
    }
    // Set once the renderer is there: making one may recreate the window underneath.
    FollowMinimumSize();
    watch_.emplace(window_);
    wait_.emplace(window_);
    SDL_StopTextInput();  // letters are notes, not text
    SetWindowIcon();
    OpenSound();
    shell_.emplace(device_.persistentDataPath);

    engine::Input::current().screenSize = WindowSize(window_);
    painter_ = std::make_unique<desktop::SceneRenderer>(renderer_);
    input_.emplace(eng_, [this](SDL_Scancode key) { return keys_.Press(key); }, KeyTouchPoint);
    input_->SetWindowSize(engine::Input::current().screenSize);
    input_->shortcut = [this](const SDL_Keysym& key) { return shortcuts_.Handle(key); };
    midi_ = scenes::MakeMidiKeyboard(engine::Input::current(), engine::AppLog::Say);
    engine::MidiQueue::SetBell(&desktop::LoopWait::Ring);
    midiPorts_.emplace(*midi_, [](std::string& why) { return engine::OpenMidiBackend("Sonaris", why); }, engine::AppLog::Say);
    midiPorts_->Start();
    device_.SetMidi(midiPorts_->on(), midiPorts_->on() ? "" : "no MIDI sequencer on this machine", midiPorts_->openPorts());
    if (probe_.midiSource) probe_.midiSource(*midi_->queue(midi_->AddSource("probe")));
    LaunchApp();

    SDL_DisplayMode mode;
    int refresh = (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) ? mode.refresh_rate : 60;
    frameSeconds_ = 1.0 / std::clamp(refresh, 30, 240);
    last_ = SDL_GetPerformanceCounter();
    nextFrame_ = last_;
    busyAt_ = last_;
    quietSince_ = last_;
    return true;
  }

  // Hands on every waiting event and MIDI message; with none waiting and the frame not
  // yet due, sleeps first until one comes or the frame is due. When fingers changed (a touch, the mouse button,
  // a key, a note), the engine's input pass plays them at once. False once the user (or
  // the self-check) quit, or the window was closed or destroyed from outside.
  bool PumpEvents() {
    if (QuitSignal() != 0) return false;
    SDL_Event e;
    bool got = SDL_PollEvent(&e) == 1;
    // Our own wait rather than SDL_WaitEventTimeout: SDL wakes that wait by sending an
    // X event to the window, which ends the app with an X error once the window was
    // destroyed from outside; and it would not hear MIDI.
    if (!got && !desktop::HostedByPage()) {
      const Uint64 now = SDL_GetPerformanceCounter();
      if (now < nextFrame_) {
        wait_->Wait((nextFrame_ - now) / Ticks());
        got = SDL_PollEvent(&e) == 1;
      }
    }
    if (got) {
      // Something happened: the display's rate again, from the frame now due at it.
      busyAt_ = SDL_GetPerformanceCounter();
      nextFrame_ = std::min(nextFrame_, last_ + static_cast<Uint64>(frameSeconds_ * Ticks()));
    }
    while (got) {
      if (e.type == SDL_QUIT) return false;
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
      watch_->Handle(e);
      if (watch_->gone()) return false;
      Handle(e);
      got = SDL_PollEvent(&e) == 1;
    }
    if (watch_->gone()) return false;
    midi_->BeforeFrame();
    PlayInput();
    WakeSoundForUse();  // a key just pressed sounds from its first sample
    return true;
  }

  // The frame, once it is due (else nothing): dropped push messages, the engine, the
  // sound without a card, the picture.
  void Step() {
    Uint64 now = SDL_GetPerformanceCounter();
    if (now < nextFrame_ && !desktop::HostedByPage()) return;
    double dt = std::clamp((now - last_) / Ticks(), 0.0005, 0.25);
    last_ = now;
    // A finger down (a MIDI note's too) or a new picture within the last second keeps
    // the display's rate; after a second of nothing, a frame every 100 ms, as the
    // browser's page does. Input plays the moment it comes either way (PumpEvents).
    if (smoke_ || engine::Input::touchCount() > 0) busyAt_ = now;
    const bool idle = now - busyAt_ > static_cast<Uint64>(kIdleAfter * Ticks());
    const double seconds = minimised_ ? kMinimisedFrame : idle ? kIdleFrame : frameSeconds_;
    const Uint64 period = static_cast<Uint64>(seconds * Ticks());
    // Keep to the display's rate on average; after a stall, start again from now.
    nextFrame_ = (now - nextFrame_ > period) ? now + period : nextFrame_ + period;
    engine::Input::current().screenSize = WindowSize(window_);
    keys_.BeforeFrame();
    input_->BeforeFrame();
    shell_->BeforeFrame(SDL_GetTicks64() / 1000.0);
    // MIDI that came in since the last frame, before this frame's key pass.
    midiPorts_->Poll();
    device_.SetMidi(midiPorts_->on(), midiPorts_->on() ? "" : "no MIDI sequencer on this machine", midiPorts_->openPorts());
    midi_->BeforeFrame();
    eng_.RunFrame(dt);
    WakeSoundForUse();
    SleepSoundWhenQuiet(now);
    if (!speakers_.isOpen()) MixIntoNothing(dt);
    // A picture that did not change is not painted again: presenting costs the most of
    // a frame, and a touch waits while the loop is in it.
    // A scene is shown once it has run a frame, as it is touched (PointerRouter): its
    // start-up steps have placed the keyboard by then, so it never jumps on screen.
    const bool showable = !minimised_ && engine::PointerRouter::current().Ready();
    bool painted = false;
    if (showable && (smoke_ || repaint_)) {
      painter_->Draw(eng_.activeScene(), input_->highlight());
      painted = true;
    } else if (showable) {
      painted = painter_->DrawIfChanged(eng_.activeScene(), input_->highlight());
    }
    if (showable) repaint_ = false;
    if (smoke_) smoke_->AfterFrame(window_, renderer_);
    if (painted) {
      busyAt_ = SDL_GetPerformanceCounter();
      SDL_RenderPresent(renderer_);
      desktop::PictureChanged();
    }
  }

  // The scene goes first (a take in progress is ended and saved by its component), then
  // the store; the microphone and the speakers close after them. The exit status.
  int Close() {
    const int signal = QuitSignal();
    if (signal) engine::AppLog::Say(std::string("quitting on ") + QuitSignalName(signal));
    input_->ReleaseAll();
    // The ports stop before their queues go; the process's end closes them, since a
    // JACK server makes each close wait for it.
    midiPorts_->AbandonForQuit();
    midiPorts_.reset();
    midi_->ReleaseAll();
    StopApp();
    engine::Microphone::current().SetBackend(nullptr);
    speakers_.Close();
    shell_.reset();
    painter_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    watch_->Settle();
    CloseLog();
    if (smoke_) return smoke_->passed() ? 0 : 1;
    // As a shell reports a program a signal ended, though this one ended as at a quit.
    return signal ? 128 + signal : 0;
  }

 private:
  static double Ticks() { return static_cast<double>(SDL_GetPerformanceFrequency()); }

  // The app's icon in the title bar and the task switcher (the installed menu entry has
  // the same picture as PNG files).
  void SetWindowIcon() {
    desktop::Fonts fonts;
    if (SDL_Surface* icon = desktop::PaintPicture("appIcon", 128, 128, 0.5f, fonts)) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    }
  }

  // The app's log is for whoever looks into it, not for the terminal: it goes to the
  // data directory's log file, and to stdout only with --verbose.
  void OpenLog() {
    std::string why;
    const std::string path = device_.persistentDataPath + "/" + kLogFileName;
    if (!log_.Open(path, engine::LogFile::kDefaultCap, why)) engine::AppLog::Say(why);
    previousSink_ = engine::AppLog::SetSink([this](std::string_view line) {
      log_.Write(line);
      if (verbose_) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
      }
    });
  }
  void CloseLog() {
    engine::AppLog::SetSink(std::move(previousSink_));
    log_.Close();
  }

  // Sound out and the microphone; without them the app runs on silently.
  void OpenSound() {
    std::string why;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      engine::AppLog::Say(std::string("sound is off: no audio system (") + SDL_GetError() + "); the app runs on silently");
      device_.soundOn = false;
      device_.soundOffWhy = std::string("no audio system (") + SDL_GetError() + ")";
    } else if (!speakers_.Open(eng_.mixer(), why, probe_.soundTap)) {
      engine::AppLog::Say("sound is off: no sound card (" + why + "); the app runs on silently");
      device_.soundOn = false;
      device_.soundOffWhy = "no sound card (" + why + ")";
    } else if (speakers_.obtained().samples != desktop::AudioOutput::kPeriodFrames) {
      engine::AppLog::Say("sound: the " + speakers_.deviceDriver() + " device does not run " +
          std::to_string(desktop::AudioOutput::kPeriodFrames) + "-frame periods; playing with " +
          std::to_string(speakers_.obtained().samples) + "-frame periods");
    }
    if (!desktop::InstallSdlMicrophone(engine::Microphone::current(), why)) engine::AppLog::Say("the microphone is off: " + why);
  }

  // The smallest size for the window's present shape.
  void FollowMinimumSize() {
    if (desktop::HostedByPage()) return;  // the page sizes the canvas, down to any size
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const PixelSize min = MinimumWindowFor(w, h);
    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(window_, &minW, &minH);
    if (minW != min.w || minH != min.h) SDL_SetWindowMinimumSize(window_, min.w, min.h);
  }

  void Handle(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT) {
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:  // the browser's page going out of sight, too
          minimised_ = true;
          input_->ReleaseAll();
          device_.SetBackground(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          minimised_ = false;
          repaint_ = true;
          device_.SetBackground(false);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          input_->ReleaseAll();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          FollowMinimumSize();
          engine::Input::current().screenSize = WindowSize(window_);
          input_->SetWindowSize(engine::Input::current().screenSize);
          repaint_ = true;
          break;
        case SDL_WINDOWEVENT_SHOWN:
          if (minimised_) {
            minimised_ = false;
            device_.SetBackground(false);
          }
          repaint_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          repaint_ = true;  // what the window showed may be gone
          break;
        default:
          break;
      }
    } else if (e.type == SDL_APP_WILLENTERBACKGROUND) {
      input_->ReleaseAll();
      device_.SetBackground(true);
    } else if (e.type == SDL_APP_DIDENTERFOREGROUND) {
      device_.SetBackground(false);
    } else if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
      painter_ = std::make_unique<desktop::SceneRenderer>(renderer_);  // its textures are gone
      repaint_ = true;
    } else {
      input_->Handle(e);
    }
  }

  // The input pass, when the events changed a finger (it does nothing otherwise).
  void PlayInput() {
    if (!engine::Input::current().changed()) return;
    eng_.RunInputPass((SDL_GetPerformanceCounter() - last_) / Ticks());
  }

  // No sound card: the mixer still runs on our clock (into nothing), since its audio
  // side is what ends voices and lets replaced clips go.
  void MixIntoNothing(double dt) {
    silentFrames_ += dt * engine::Mixer::kSampleRate;
    while (silentFrames_ >= 1) {
      int n = static_cast<int>(std::min<double>(silentFrames_, kSilentBlock));
      eng_.mixer().Render(silence_.data(), n);
      silentFrames_ -= n;
    }
  }

  // A card that has played nothing but silence for the probe's quiet spell sleeps (its
  // thread would wake every 2.7 ms for nothing, which is most of what an idle app
  // costs); the main thread renders the silence meanwhile. The first use wakes it before
  // anything is rendered, so a key's attack is heard whole, the card's opening time
  // (a few milliseconds) later. In the browser the page does this with its context.
  void SleepSoundWhenQuiet(Uint64 now) {
    if (!speakers_.isOpen() || eng_.mixer().InUse()) {
      quietSince_ = now;
    } else if (now - quietSince_ > static_cast<Uint64>(probe_.soundSleepAfter * Ticks())) {
      speakers_.Sleep();
      silentFrames_ = 0;
    }
  }
  void WakeSoundForUse() {
    if (!speakers_.asleep() || !eng_.mixer().InUse()) return;
    std::string why;
    if (speakers_.Wake(why)) return;
    engine::AppLog::Say("sound is off: the sound card did not open again (" + why + "); the app runs on silently");
    device_.soundOn = false;
    device_.soundOffWhy = "the sound card did not open again (" + why + ")";
  }

  static constexpr int kSilentBlock = 1024;
  // While minimised nothing is drawn; the engine idles along at 20 frames a second.
  static constexpr double kMinimisedFrame = 0.05;
  // With nothing new for kIdleAfter seconds, ten frames a second.
  static constexpr double kIdleAfter = 1.0;
  static constexpr double kIdleFrame = 0.1;

  engine::Engine& eng_;
  engine::Device& device_;
  std::optional<SmokeTest> smoke_;
  DesktopProbe probe_;
  bool verbose_ = false;
  engine::LogFile log_;
  engine::AppLog::Sink previousSink_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  desktop::AudioOutput speakers_;
  std::unique_ptr<desktop::SceneRenderer> painter_;
  ComputerKeys keys_{4};
  DesktopShortcuts shortcuts_{[this] {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    repaint_ = true;
  }};
  std::optional<desktop::InputMapper> input_;
  std::optional<desktop::WindowWatch> watch_;
  std::optional<desktop::LoopWait> wait_;
  std::optional<DesktopShell> shell_;  // addresses, share sheet, consent form, quitting, push inbox
  std::unique_ptr<engine::MidiKeyboard> midi_;
  std::optional<engine::MidiPorts> midiPorts_;
  bool minimised_ = false;
  bool repaint_ = true;  // paint the next frame even if the scene looks as before
  double frameSeconds_ = 1.0 / 60;
  Uint64 last_ = 0;       // start of the last frame
  Uint64 nextFrame_ = 0;  // when the next one is due
  Uint64 busyAt_ = 0;     // when something last happened (an event, a finger, a picture)
  Uint64 quietSince_ = 0;  // since when the sound card has had nothing to play
  std::vector<float> silence_ = std::vector<float>(kSilentBlock * engine::Mixer::kChannels);
  double silentFrames_ = 0;
};

}  // namespace

int RunDesktop(const std::string& dataDir, const DesktopProbe& probe, bool verbose) {
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse is our own finger
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "Sonaris");
  // The quit signals are ours (QuitSignals): every one of them saves the take.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Sonaris");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    engine::AppLog::Say(std::string("cannot open a window: ") + SDL_GetError() + " (use --headless SCENARIO without a display)");
    return 1;
  }
  DesktopProbe withPage = probe;
  InstallPageHooks(withPage);
  auto desktop = std::make_shared<Desktop>(SmokeTest::FromEnvironment(), withPage, verbose);
  if (!desktop->Open(dataDir)) {
    SDL_Quit();
    return 1;
  }
  // A quit seen by an input call between frames ends the loop at its next step.
  auto quit = std::make_shared<bool>(false);
  return desktop::RunFrameLoop(
      [desktop, quit] {
        if (*quit || !desktop->PumpEvents()) return false;
        desktop->Step();
        return true;
      },
      [desktop, quit] {
        if (!*quit) *quit = !desktop->PumpEvents();
      },
      [desktop] {
        const int status = desktop->Close();
        SDL_Quit();
        return status;
      });
}

}  // namespace app
