/*
 * Plays one key by a synthetic touch and reports whether it worked, as a small state machine
 * driven by AfterFrame. While the scene "first" is active it answers the consent dialog; in "main"
 * it counts frames, touching at the 10th, inspecting and lifting at the 16th and giving the
 * verdict at the 20th. The gaps give the event loop time to deliver each touch. Every outcome goes
 * through Finish, which ends the run with a quit event.
 */
#include "app/DesktopSmoke.h"

#include <algorithm>
#include <cstdlib>

#include "app/DesktopDriver.h"
#include "base/AppData.h"
#include "platform/core/AppLog.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Camera.h"
#include "platform/desktop/Screenshot.h"
#include "platform/sound/AudioSource.h"
#include "platform/ui/Widgets.h"
#include "scenes/KeyTouchPoint.h"

namespace app {

std::optional<SmokeTest> SmokeTest::FromEnvironment() {
  // An unset and an empty variable both mean that no check is wanted.
  const char* png = std::getenv("SONARIS_SMOKE_TEST");
  if (!png || !*png) return std::nullopt;
  const char* key = std::getenv("SONARIS_SMOKE_KEY");
  return SmokeTest(png, key && *key ? key : "C4");
}

void SmokeTest::AfterFrame(SDL_Window* window, SDL_Renderer* renderer) {
  engine::Engine& eng = engine::Engine::Get();
  engine::Scene* scene = eng.activeScene();
  ++frames_;
  // Counts frames of every scene, so a launch stuck before "main" ends as a failure at frame 1201
  // instead of running for ever.
  if (frames_ > 1200 && !done_) Finish(false, "the main scene did not come up");
  if (done_) return;
  if (scene && scene->name() == "first") return AnswerConsent(*scene, window);
  if (!scene || scene->name() != "main") return;
  ++mainFrames_;
  if (mainFrames_ == 10) {
    const auto& names = OV::AppData::ALL_KEY_NAMES;
    std::optional<engine::Vec2> point;
    if (std::find(names.begin(), names.end(), key_) != names.end()) point = scenes::KeyTouchPoint(key_);
    if (!point) return Finish(false, "no key " + key_);
    int w = 1, h = 1;
    SDL_GetWindowSize(window, &w, &h);
    // SDL finger positions are fractions of the window: x = 320 in a window 640 wide is sent as
    // 0.5.
    Push(SDL_FINGERDOWN, point->x / w, point->y / h, window);
    touchAt_ = *point;
    // Kept with the point so that the finger lifts at the same fraction it went down at, even if
    // the window is resized in between.
    touchSize_ = {static_cast<float>(w), static_cast<float>(h)};
  } else if (mainFrames_ == 16) {
    engine::GameObject* key = scenes::FindKey(key_);
    auto* voice = key ? key->GetComponent<engine::AudioSource>() : nullptr;
    const bool black = OV::AppData::IsBlackKey(key_);
    // Black keys carry their picture in a SpriteRenderer and white ones in an Image; with neither,
    // the name stays empty and the key counts as not pressed.
    std::string picture;
    if (key && black && key->GetComponent<engine::SpriteRenderer>())
      picture = key->GetComponent<engine::SpriteRenderer>()->sprite.name;
    if (key && !black && key->GetComponent<engine::Image>()) picture = key->GetComponent<engine::Image>()->sprite.name;
    keyDown_ = picture == (black ? "blackKeyPressed" : "whiteKeyPressed");
    sounding_ = voice && voice->IsPlaying();
    // Taken before the finger lifts, so the picture shows the key held down.
    saved_ = SaveWindow(renderer);
    Push(SDL_FINGERUP, touchAt_.x / touchSize_.x, touchAt_.y / touchSize_.y, window);
  } else if (mainFrames_ == 20) {
    // The press is judged first, because a touch that missed the key would explain the silence
    // too.
    if (!keyDown_) return Finish(false, "the injected touch did not press " + key_);
    if (!sounding_) return Finish(false, key_ + " did not sound");
    if (!saved_) return Finish(false, "the frame could not be saved");
    Finish(true, "played " + key_ + " through an SDL touch, frame saved to " + png_);
  }
}

void SmokeTest::AnswerConsent(engine::Scene& scene, SDL_Window* window) {
  // A first launch asks for consent in a dialog of the window: the check answers it with
  // a real touch, as a person would, one finger down and then up.
  engine::GameObject* accept = scene.Find("ConsentAcceptButton");
  if (!accept) return;
  int w = 1, h = 1;
  SDL_GetWindowSize(window, &w, &h);
  // Its middle, from design space to the window as the camera fits one into the other.
  engine::Rect r = accept->WorldRect();
  engine::Vec2 size{static_cast<float>(w), static_cast<float>(h)};
  float scale = engine::Camera::ScaleFor(size);
  engine::Vec2 offset = engine::Camera::OffsetFor(size);
  // With a middle at x = 400, a scale of 0.5, an offset of 20 and a window 640 wide, x is (200 +
  // 20) / 640, about 0.34.
  float x = ((r.x + r.w / 2) * scale + offset.x) / w, y = ((r.y + r.h / 2) * scale + offset.y) / h;
  // One event per frame: down on one call, up on the next, and again for as long as the button is
  // found.
  if (!consentTouched_) {
    Push(SDL_FINGERDOWN, x, y, window);
    consentTouched_ = true;
  } else {
    Push(SDL_FINGERUP, x, y, window);
    consentTouched_ = false;
  }
}

void SmokeTest::Push(Uint32 type, float x, float y, SDL_Window* window) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.timestamp = SDL_GetTicks();
  // Down and up must carry the same touch and finger ids to be taken as one finger.
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = 1;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
  e.tfinger.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&e);
}

bool SmokeTest::SaveWindow(SDL_Renderer* renderer) {
  int w = 0, h = 0;
  // The renderer's size in pixels, which can exceed the window's size on a high-density display.
  SDL_GetRendererOutputSize(renderer, &w, &h);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
  std::string error;
  if (ok) ok = desktop::SavePng(s, png_, error);
  // SavePng fills error itself; when reading the pixels failed it is still empty and SDL's own
  // message is used.
  if (!ok) engine::AppLog::Say("smoke test: cannot save " + png_ + ": " + (error.empty() ? SDL_GetError() : error));
  SDL_FreeSurface(s);
  return ok;
}

void SmokeTest::Finish(bool passed, const std::string& why) {
  // Stops AfterFrame from judging again in frames that run before the quit event is handled.
  done_ = true;
  passed_ = passed;
  engine::AppLog::Say(std::string("smoke test ") + (passed ? "passed: " : "failed: ") + why);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

}  // namespace app
