// Turns SDL input into engine input. Every pointer (each finger of a touch screen, and
// the left mouse button as one more finger) that goes down on a UI control operates it:
// a button is pressed when the pointer comes up on it again, a scroll bar follows the
// drag. A pointer that goes down anywhere else is an engine touch, with stable ids and
// screen coordinates, and stays one until it lifts: a finger sliding off a key over a
// button never presses the button. The mouse wheel scrolls the scroll view under the
// mouse (else the first one). Letter keys are fingers resting on the touch point of the
// key they play; the app says which key a letter plays and where its point is. Esc is
// the platform's back key.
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
#include "platform/ui/SceneLayout.h"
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

  // The window's size in the units SDL reports pointers in.
  void SetWindowSize(engine::Vec2 size);
  // Handles one event against what the last frame showed. True when it was input.
  bool Handle(const SDL_Event& event, const engine::SceneLayout& layout);
  // Before each frame: the letter fingers follow their keys (scrolling, zoom). They
  // follow again after the frame's UI actions, so a zoom pressed in that very frame
  // does not slide another key under a held letter.
  void BeforeFrame();
  // Lifts every finger and drops every drag and press (focus lost, quitting).
  void ReleaseAll();

  SceneRenderer::Highlight highlight() const;
  // Design-space point of a window point.
  engine::Vec2 ToDesign(engine::Vec2 window) const;

 private:
  void FollowKeys(engine::Input& input);
  size_t follower_ = 0;
  enum class Mode { Finger, Button, Drag };
  struct Pointer {
    Mode mode = Mode::Finger;
    int finger = -1;
    engine::Button* button = nullptr;
    engine::GameObject* object = nullptr;
    engine::Scrollbar* bar = nullptr;
    float grab = 0;        // where on the handle the pointer holds it (design units)
    bool over = true;      // still over its button
  };

  void PointerDown(int pointerKey, engine::Vec2 window, const engine::SceneLayout& layout, int fingerId);
  void PointerMove(int pointerKey, engine::Vec2 window, const engine::SceneLayout& layout);
  void PointerUp(int pointerKey, engine::Vec2 window, const engine::SceneLayout& layout);
  void DragTo(Pointer& p, engine::Vec2 design, const engine::SceneLayout& layout);
  void Wheel(float notches, const engine::SceneLayout& layout);
  void KeyDown(const SDL_KeyboardEvent& key);
  void KeyUp(const SDL_KeyboardEvent& key);
  int TouchFinger(SDL_TouchID touch, SDL_FingerID finger, bool create);

  engine::Engine& engine_;
  KeyPlays keyPlays_;
  KeyPoint keyPoint_;
  engine::Vec2 window_{1280, 720};
  engine::Vec2 mouse_{-1, -1};
  engine::GameObject* hovered_ = nullptr;
  // Pointer keys: the mouse is -1, touch fingers their engine id.
  std::map<int, Pointer> pointers_;
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> touchIds_;
  struct HeldKey {
    int finger;
    int index;
  };
  std::map<SDL_Scancode, HeldKey> heldKeys_;
};

}  // namespace desktop
