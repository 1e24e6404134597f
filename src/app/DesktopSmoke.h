// The desktop driver's self-check, for machines without a person at the window:
// SONARIS_SMOKE_TEST=FILE.png makes the driver answer the consent dialog of a first
// launch with an SDL touch and then, once the main scene is up, inject an
// SDL touch on the key C4 (or $SONARIS_SMOKE_KEY), check that the key went down and
// sounds, save the window's frame to FILE.png, lift the finger and quit; the exit
// status says whether all of that worked.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

#include "platform/core/Math.h"

namespace engine {
class Scene;
}

namespace app {

class SmokeTest {
 public:
  // The check the environment asks for, if any.
  static std::optional<SmokeTest> FromEnvironment();

  SmokeTest(std::string png, std::string key) : png_(std::move(png)), key_(std::move(key)) {}

  // After each frame, before the frame is presented (also while minimised).
  void AfterFrame(SDL_Window* window, SDL_Renderer* renderer);
  bool done() const { return done_; }
  bool passed() const { return passed_; }

 private:
  void AnswerConsent(engine::Scene& scene, SDL_Window* window);
  void Push(Uint32 type, float x, float y, SDL_Window* window);
  bool SaveWindow(SDL_Renderer* renderer);
  void Finish(bool passed, const std::string& why);

  std::string png_, key_;
  long long frames_ = 0, mainFrames_ = 0;
  engine::Vec2 touchAt_, touchSize_{1, 1};
  bool keyDown_ = false, sounding_ = false, saved_ = false;
  bool done_ = false, passed_ = false;
  bool consentTouched_ = false;
};

}  // namespace app
