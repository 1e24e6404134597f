// The one road of every press. Each driver hands its pointers here: the desktop's mouse
// and touch fingers, the scenario's `touch` and `press`, the browser's touches; the
// letter keys and MIDI notes hand in key fingers. A pointer going down is routed by what
// the last frame shows at its point (SceneLayout), in this order:
//   1. the scene's top layer (the ad network's adverts): a full-screen advert takes every
//      pointer, and its close button closes it;
//   2. the topmost control there (a button, a scroll bar): a button is pressed when the
//      pointer comes up on it again, a scroll bar follows the drag;
//   3. anything else is an engine finger (Input), for the key pass to find the key under
//      it by the physics point test.
// A key finger (KeyDown) is put on its key's own point; it reaches the keys unless the
// top layer covers that point. A pointer keeps what it took until it lifts: a finger
// sliding off a key over a button never presses the button. A scene that goes away
// takes its controls with it: a pointer held on one is then a finger on whatever the new
// scene shows under it, for as long as it stays down.
//
// A scene is touched as it is first shown, once it has run a frame (its start-up steps
// have placed the keyboard): what goes down before then is routed at the end of that
// frame. Main thread only; points are screen pixels (Input::screenSize).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/ui/SceneLayout.h"

namespace engine {

class Button;
class GameObject;
class Scrollbar;

class PointerRouter : public EngineListener {
 public:
  static PointerRouter& current();
  PointerRouter();

  // A pointer (any id the driver keeps for it; it is also its engine finger's id).
  void Down(int id, Vec2 screen);
  void Move(int id, Vec2 screen);
  void Up(int id);
  // A key finger on its key's point: it goes to the keys unless the top layer covers
  // the point. False when it did not reach them (or waits for the scene to be shown).
  bool KeyDown(int id, Vec2 screen);
  // Whether a key finger put down there now would reach the keys (the MIDI keyboard
  // keeps its own fingers and asks).
  bool ReachesKeys(Vec2 screen);
  // Whether the top layer stands in front of the whole scene (a full-screen advert: the
  // banner never covers the middle of the view). Nothing that acts on the scene without
  // a point (a shortcut, a key scrolled into view) reaches it then.
  bool SceneCovered();
  // Lifts every pointer, as if each came up where it is (focus lost, quitting); nothing
  // is pressed.
  void ReleaseAll();
  bool IsDown(int id) const { return pointers_.count(id) > 0; }

  // Runs `action` now when the loaded scene has been shown, else at the end of its
  // first frame (a touch whose point is asked of the scene then).
  void WhenShown(std::function<void()> action);
  // The loaded scene has been shown (or there is none, so nothing to wait for).
  bool Ready() const;

  // The visible, touchable point of the (first active) object named `name`: a screen
  // point where a pointer going down lands on it (on its button, when it is one), or
  // nothing. The browser build publishes it to its tests.
  std::optional<Vec2> PointOf(const std::string& name);
  // The same for one object, and when there is none, why: "is not in the scene", "is not
  // on screen", "is covered by 'OTHER'".
  struct Reach {
    std::optional<Vec2> point;
    std::string why;
  };
  Reach ReachOf(GameObject* object);

  // The layout of the loaded scene as the last frame left it.
  const SceneLayout& layout();
  // The control a pointer holds down (shown pressed), or null.
  const GameObject* pressed() const;

  Vec2 ToDesign(Vec2 screen) const;
  Vec2 ToScreen(Vec2 design) const;

  void FrameStarting() override { frameKeptScene_ = true; }
  void SceneUnloading() override;

 private:
  enum class Mode { Finger, Button, Drag, Swallowed };
  struct Pointer {
    Mode mode = Mode::Finger;
    Vec2 screen;
    Button* button = nullptr;
    GameObject* object = nullptr;
    Scrollbar* bar = nullptr;
    float grab = 0;    // where on the handle the pointer holds it (design units)
    bool over = true;  // still over its button
  };
  void FrameEnded();
  void DragTo(Pointer& p, Vec2 design);
  void BecomeFinger(int id, Pointer& p);
  GameObject* Find(const std::string& name) const;

  std::map<int, Pointer> pointers_;
  SceneLayout layout_;
  const Scene* layoutScene_ = nullptr;
  uint64_t layoutVersion_ = 0;
  long long layoutFrame_ = -1;
  bool layoutBuilt_ = false;
  bool shown_ = false;
  bool frameKeptScene_ = false;
  std::vector<std::function<void()>> waiting_;
};

}  // namespace engine
