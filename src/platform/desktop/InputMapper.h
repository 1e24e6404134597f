// Turns SDL input into the engine's pointers. Every finger of a touch screen, and the
// left mouse button as one more finger, goes to the pointer router (PointerRouter),
// which gives it to what it lands on: an advert, a control, or the keys. The mouse wheel
// scrolls the scroll view under the mouse (else the first one), never one behind a
// full-screen advert. Letter keys are key
// fingers resting on the touch point of the key they play; the app says which key a
// letter plays and where its point is. Esc is the platform's back key.
//
// Everything here runs on the main thread, between frames; control actions are posted
// into the next frame, as a real press would arrive.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "platform/core/Math.h"
#include "platform/desktop/SceneRenderer.h"

namespace engine {
class Engine;
class Input;
class Button;
class Scrollbar;
class GameObject;
}  // namespace engine

namespace desktop {

class InputMapper {
 public:
  // Engine finger ids: touch fingers take the lowest free id from 0; the mouse and the
  // letter keys have their own ranges.
  static constexpr int kMouseFinger = 1000;
  static constexpr int kKeyFingerBase = 2000;
  // One wheel notch moves the view by this many design pixels.
  static constexpr float kWheelStep = 96;

  // Screen point (window coordinates) of the instrument's key `index`, or nothing when
  // there is no such key in the scene.
  using KeyPoint = std::function<std::optional<engine::Vec2>(int index)>;

  // The instrument's key a pressed computer key plays, or -1 for none. Asked once per
  // press (never for repeats); the app's map may change on a press (an octave key).
  using KeyPlays = std::function<int(SDL_Scancode key)>;

  InputMapper(engine::Engine& engine, KeyPlays keyPlays, KeyPoint keyPoint);
  ~InputMapper();
  InputMapper(const InputMapper&) = delete;
  InputMapper& operator=(const InputMapper&) = delete;

  // The app's keyboard shortcuts, asked first for every key pressed (not for repeats):
  // true when the key was one, and then it plays nothing.
  std::function<bool(const SDL_Keysym& key)> shortcut;

  // The window's size in the units SDL reports pointers in.
  void SetWindowSize(engine::Vec2 size);
  // Handles one event against what the last frame showed. True when it was input.
  bool Handle(const SDL_Event& event);
  // Before each frame: the letter fingers follow their keys (scrolling, zoom). They
  // follow again after the frame's UI actions, so a zoom pressed in that very frame
  // does not slide another key under a held letter.
  void BeforeFrame();
  // Lifts every finger and drops every drag and press (focus lost, quitting).
  void ReleaseAll();

  // The mouse rests this long on a button before its tooltip shows.
  static constexpr Uint64 kTooltipMs = 600;
  SceneRenderer::Highlight highlight() const;

 private:
  void FollowKeys(engine::Input& input);
  size_t follower_ = 0;
  void Wheel(float notches);
  void KeyDown(const SDL_KeyboardEvent& key);
  void KeyUp(const SDL_KeyboardEvent& key);
  int TouchFinger(SDL_TouchID touch, SDL_FingerID finger, bool create);

  engine::Engine& engine_;
  KeyPlays keyPlays_;
  KeyPoint keyPoint_;
  engine::Vec2 window_ = engine::kDesignSize;
  engine::Vec2 mouse_{-1, -1};
  const engine::GameObject* hovered_ = nullptr;
  Uint64 hoveredSince_ = 0;  // SDL ticks when the mouse came onto hovered_
  bool mouseDown_ = false;
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> touchIds_;
  struct HeldKey {
    int finger;
    int index;
  };
  std::map<SDL_Scancode, HeldKey> heldKeys_;
};

}  // namespace desktop
