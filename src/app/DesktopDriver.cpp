// The desktop driver: an SDL2 window drawing the scene as it stands, touches, mouse and
// the computer keyboard as input, the sound card playing the mixer, the microphone over
// SDL2 capture, and the device's edges (opening addresses, the share sheet, the app
// going to the background when the window is minimised).
//
// SONARIS_SMOKE_TEST=FILE.png runs a self-check instead of waiting for a person: once
// the main scene is up it injects an SDL touch on the key C4 (or $SONARIS_SMOKE_KEY),
// checks that the key went down and sounds, saves the window's frame to FILE.png, lifts
// the finger and quits; the exit status says whether all of that worked.
#include "app/DesktopDriver.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppStartup.h"
#include "keyboard/AppData.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"
#include "platform/desktop/AudioOutput.h"
#include "platform/desktop/InputMapper.h"
#include "platform/desktop/KeyboardMap.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/Screenshot.h"
#include "platform/desktop/SdlMicrophone.h"
#include "platform/device/Device.h"
#include "platform/device/Microphone.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"
#include "platform/sound/AudioSource.h"
#include "platform/ui/Widgets.h"
#include "scenes/KeyTouchPoint.h"

namespace app {
namespace {

void Say(const std::string& line) { std::fprintf(stderr, "sonaris: %s\n", line.c_str()); }

// ---- the keys, as the scene has them -----------------------------------------------

// Where a letter key's finger rests.
std::optional<engine::Vec2> KeyTouchPoint(int index) {
  const auto& names = OV::AppData::ALL_KEY_NAMES;
  if (index < 0 || index >= static_cast<int>(names.size())) return std::nullopt;
  return scenes::KeyTouchPoint(names[static_cast<size_t>(index)]);
}

// ---- the device's edges ----------------------------------------------------------

std::string FileUrl(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

std::string SchemeOf(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos) return "";
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

void OpenUrl(const std::string& url) {
  // The phone schemes (market:, itms-apps:, fb:, ...) have no handler on a desktop;
  // handing them on would only raise the desktop's own error dialog.
  static const char* desktopSchemes[] = {"http", "https", "mailto", "file", "ftp"};
  std::string scheme = SchemeOf(url);
  bool known = std::any_of(std::begin(desktopSchemes), std::end(desktopSchemes),
                           [&](const char* s) { return scheme == s; });
  if (!known) {
    Say("cannot open " + url + ": the desktop has no handler for '" + scheme + ":' addresses");
    return;
  }
  if (SDL_OpenURL(url.c_str()) != 0) Say("cannot open " + url + ": " + SDL_GetError());
}

void ShowShare(SDL_Window* window, const engine::SharePayload& share) {
  std::string copied = share.text;
  if (!share.link.empty()) {
    if (!copied.empty()) copied.append("\n");
    copied.append(share.link);
  }
  bool onClipboard = !copied.empty() && SDL_SetClipboardText(copied.c_str()) == 0;

  std::string message;
  auto add = [&](const char* label, const std::string& value) {
    if (!value.empty()) message.append(label).append(value).append("\n");
  };
  add("Subject: ", share.subject);
  add("", share.text);
  add("Link: ", share.link);
  add("File: ", share.file);
  if (onClipboard) message += "\nThe text and link are on the clipboard.";
  std::string title = share.title.empty() ? "Share" : share.title;

  SDL_MessageBoxButtonData buttons[2];
  int count = 0;
  buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Close"};
  if (!share.file.empty()) buttons[count++] = {0, 1, "Show file"};
  SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, window, title.c_str(), message.c_str(), count, buttons, nullptr};
  int chosen = -1;
  if (SDL_ShowMessageBox(&box, &chosen) != 0) {
    Say("cannot show the share dialog: " + std::string(SDL_GetError()));
    return;
  }
  if (chosen == 1) {
    std::string path = share.file;
    if (path.rfind("file://", 0) == 0) path = path.substr(7);
    std::string dir = std::filesystem::path(path).parent_path().string();
    if (dir.empty()) dir = ".";
    std::string url = FileUrl(dir);
    if (SDL_OpenURL(url.c_str()) != 0) Say("cannot show " + dir + ": " + SDL_GetError());
  }
}

// ---- the self-check ----------------------------------------------------------------

class SmokeTest {
 public:
  SmokeTest(std::string png, std::string key) : png_(std::move(png)), key_(std::move(key)) {}

  // After each frame, before the frame is presented.
  void AfterFrame(SDL_Window* window, SDL_Renderer* renderer) {
    engine::Engine& eng = engine::Engine::Get();
    engine::Scene* scene = eng.activeScene();
    ++frames_;
    if (frames_ > 1200 && !done_) Finish(false, "the main scene did not come up");
    if (done_) return;
    if (!scene || scene->name() != "main") return;
    ++mainFrames_;
    if (mainFrames_ == 10) {
      auto it = std::find(OV::AppData::ALL_KEY_NAMES.begin(), OV::AppData::ALL_KEY_NAMES.end(), key_);
      std::optional<engine::Vec2> point;
      if (it != OV::AppData::ALL_KEY_NAMES.end())
        point = KeyTouchPoint(static_cast<int>(it - OV::AppData::ALL_KEY_NAMES.begin()));
      if (!point) return Finish(false, "no key " + key_);
      int w = 1, h = 1;
      SDL_GetWindowSize(window, &w, &h);
      Push(SDL_FINGERDOWN, point->x / w, point->y / h, window);
      touchAt_ = *point;
      touchSize_ = {static_cast<float>(w), static_cast<float>(h)};
    } else if (mainFrames_ == 16) {
      engine::GameObject* key = scenes::FindKey(key_);
      auto* voice = key ? key->GetComponent<engine::AudioSource>() : nullptr;
      const bool black = OV::AppData::IsBlackKey(key_);
      std::string picture;
      if (key && black && key->GetComponent<engine::SpriteRenderer>())
        picture = key->GetComponent<engine::SpriteRenderer>()->sprite.name;
      if (key && !black && key->GetComponent<engine::Image>()) picture = key->GetComponent<engine::Image>()->sprite.name;
      keyDown_ = picture == (black ? "blackKeyPressed" : "whiteKeyPressed");
      sounding_ = voice && voice->isPlaying();
      saved_ = SaveWindow(renderer);
      Push(SDL_FINGERUP, touchAt_.x / touchSize_.x, touchAt_.y / touchSize_.y, window);
    } else if (mainFrames_ == 20) {
      if (!keyDown_) return Finish(false, "the injected touch did not press " + key_);
      if (!sounding_) return Finish(false, key_ + " did not sound");
      if (!saved_) return Finish(false, "the frame could not be saved");
      Finish(true, "played " + key_ + " through an SDL touch, frame saved to " + png_);
    }
  }
  bool done() const { return done_; }
  bool passed() const { return passed_; }

 private:
  void Push(Uint32 type, float x, float y, SDL_Window* window) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.timestamp = SDL_GetTicks();
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 1;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    e.tfinger.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
  }
  bool SaveWindow(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    std::string error;
    if (ok) ok = desktop::SavePng(s, png_, error);
    if (!ok) Say("smoke test: cannot save " + png_ + ": " + (error.empty() ? SDL_GetError() : error));
    SDL_FreeSurface(s);
    return ok;
  }
  void Finish(bool passed, const std::string& why) {
    done_ = true;
    passed_ = passed;
    Say(std::string("smoke test ") + (passed ? "passed: " : "failed: ") + why);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }

  std::string png_, key_;
  long long frames_ = 0, mainFrames_ = 0;
  engine::Vec2 touchAt_, touchSize_{1, 1};
  bool keyDown_ = false, sounding_ = false, saved_ = false;
  bool done_ = false, passed_ = false;
};

// ---- the window ------------------------------------------------------------------

SDL_Window* OpenWindow() {
  int w = 1280, h = 720;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // Keep the landscape shape on a small display.
    float fit = std::min({1.0f, usable.w * 0.9f / w, usable.h * 0.9f / h});
    w = static_cast<int>(w * fit);
    h = static_cast<int>(h * fit);
  }
  SDL_Window* window = SDL_CreateWindow("Sonaris", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window) SDL_SetWindowMinimumSize(window, 320, 180);
  return window;
}

SDL_Renderer* OpenRenderer(SDL_Window* window) {
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return r;
}

engine::Vec2 WindowSize(SDL_Window* window) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return {static_cast<float>(std::max(1, w)), static_cast<float>(std::max(1, h))};
}

}  // namespace

int RunDesktop(const std::string& dataDir) {
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");     // the mouse is our own finger
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "Sonaris");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Sonaris");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Say(std::string("cannot open a window: ") + SDL_GetError() + " (use --headless SCENARIO without a display)");
    return 1;
  }
  const char* smokePng = std::getenv("SONARIS_SMOKE_TEST");
  std::optional<SmokeTest> smoke;
  if (smokePng && *smokePng) {
    const char* key = std::getenv("SONARIS_SMOKE_KEY");
    smoke.emplace(smokePng, key && *key ? key : "C4");
  }

  engine::Engine& eng = engine::Engine::Get();
  engine::Device& device = engine::Device::current();
  device.headless = false;
  device.platform = engine::Platform::Desktop;
  if (!PrepareApp(dataDir)) {
    SDL_Quit();
    return 1;
  }

  SDL_Window* window = OpenWindow();
  SDL_Renderer* renderer = window ? OpenRenderer(window) : nullptr;
  if (!window || !renderer) {
    Say(std::string("cannot open a window: ") + SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    StopApp();
    SDL_Quit();
    return 1;
  }
  SDL_StopTextInput();  // letters are notes, not text

  // Sound out and the microphone; without them the app runs on silently.
  desktop::AudioOutput speakers;
  std::string why;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Say(std::string("sound is off: no audio system (") + SDL_GetError() + "); the app runs on silently");
  } else if (!speakers.Open(eng.mixer(), why)) {
    Say("sound is off: no sound card (" + why + "); the app runs on silently");
  } else if (speakers.obtained().samples != desktop::AudioOutput::kPeriodFrames) {
    Say("sound: the " + speakers.deviceDriver() + " device runs " + std::to_string(speakers.obtained().samples) +
        "-frame periods");
  }
  if (!desktop::InstallSdlMicrophone(engine::Microphone::current(), why)) Say("the microphone is off: " + why);

  device.openUrlHandler = [](const std::string& url) { OpenUrl(url); };
  std::deque<engine::SharePayload> shares;
  device.shareHandler = [&shares](const engine::SharePayload& payload) { shares.push_back(payload); };

  engine::Input::current().screenSize = WindowSize(window);
  auto painter = std::make_unique<desktop::SceneRenderer>(renderer);
  desktop::KeyboardMap keys(3, static_cast<int>(OV::AppData::ALL_KEY_NAMES.size()), 4);
  desktop::InputMapper input(eng, keys, KeyTouchPoint);
  input.SetWindowSize(engine::Input::current().screenSize);

  LaunchApp();

  SDL_DisplayMode mode;
  int refresh = (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) ? mode.refresh_rate : 60;
  const double frameSeconds = 1.0 / std::clamp(refresh, 30, 240);
  const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  bool running = true;
  bool minimised = false;
  constexpr int kSilentBlock = 1024;
  std::vector<float> silence(kSilentBlock * engine::Mixer::kChannels);
  double silentFrames = 0;

  while (running) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) {
        running = false;
      } else if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
            minimised = true;
            input.ReleaseAll();
            device.SetBackground(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            minimised = false;
            device.SetBackground(false);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            input.ReleaseAll();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            engine::Input::current().screenSize = WindowSize(window);
            input.SetWindowSize(engine::Input::current().screenSize);
            break;
          default:
            break;
        }
      } else if (e.type == SDL_APP_WILLENTERBACKGROUND) {
        input.ReleaseAll();
        device.SetBackground(true);
      } else if (e.type == SDL_APP_DIDENTERFOREGROUND) {
        device.SetBackground(false);
      } else if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
        painter = std::make_unique<desktop::SceneRenderer>(renderer);  // its textures are gone
      } else {
        input.Handle(e, painter->layout());
      }
    }
    if (!running) break;

    Uint64 now = SDL_GetPerformanceCounter();
    double dt = std::clamp((now - last) / ticks, 0.0005, 0.25);
    last = now;
    engine::Input::current().screenSize = WindowSize(window);
    input.BeforeFrame();
    eng.RunFrame(dt);
    if (!speakers.isOpen()) {
      // No sound card: the mixer still runs on our clock (into nothing), since its
      // audio side is what ends voices and lets replaced clips go.
      silentFrames += dt * engine::Mixer::kSampleRate;
      while (silentFrames >= 1) {
        int n = static_cast<int>(std::min<double>(silentFrames, kSilentBlock));
        eng.mixer().Render(silence.data(), n);
        silentFrames -= n;
      }
    }

    if (!minimised) {
      painter->Draw(eng.activeScene(), input.highlight());
      if (smoke) smoke->AfterFrame(window, renderer);
      SDL_RenderPresent(renderer);
    } else if (smoke) {
      smoke->AfterFrame(window, renderer);
    }
    while (!shares.empty()) {
      engine::SharePayload share = std::move(shares.front());
      shares.pop_front();
      input.ReleaseAll();  // the dialog takes the pointer; nothing stays held behind it
      ShowShare(window, share);
    }

    // Keep to the display's rate even where presenting does not wait for it (no
    // vsync, a virtual display), and idle while minimised.
    double spent = (SDL_GetPerformanceCounter() - last) / ticks;
    double target = minimised ? 0.05 : frameSeconds;
    if (spent < target) SDL_Delay(static_cast<Uint32>((target - spent) * 1000.0));
  }

  input.ReleaseAll();
  // The scene goes first (a take in progress is ended and saved by its component), then
  // the store; the microphone and the speakers close after them.
  StopApp();
  engine::Microphone::current().SetBackend(nullptr);
  speakers.Close();
  device.openUrlHandler = nullptr;
  device.shareHandler = nullptr;
  painter.reset();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  if (smoke) return smoke->passed() ? 0 : 1;
  return 0;
}

}  // namespace app
