// Touch input with phases. Drivers report fingers (SDL finger events, the mouse, the
// scenario runner) between frames; each frame sees every finger once with its phase:
// Began in its first frame, Moved or Stationary while down, Ended in the frame after
// it was lifted (then it is gone). An input pass between frames (Engine::RunInputPass)
// counts as a frame here: the next frame sees what that pass already saw as Stationary.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;  // screen pixels from the top-left corner
  TouchPhase phase = TouchPhase::Began;
};

class Input : public EngineListener {
 public:
  // The engine's touch input, which the drivers feed.
  static Input& current();

  // Driver side.
  void FingerDown(int fingerId, Vec2 screen);
  void FingerMove(int fingerId, Vec2 screen);
  void FingerUp(int fingerId);
  void FingerCancel(int fingerId);
  // A finger went down, moved, lifted or was cancelled since the last BeginFrame.
  bool changed() const { return changed_; }
  void BeginFrame();
  void FrameStarting() override { BeginFrame(); }
  // An input pass takes the touches only: a back press waits for the frame.
  void InputPassStarting() override { TakeTouches(); }
  void Clear();
  // The platform's back key (Esc on the desktop, the phone's back button), seen in the
  // next frame.
  void PressBack() { backPending_ = true; }

  // A finger that rests on something the frame's UI actions can move (a key under a
  // held MIDI note, while the keyboard zooms or scrolls) is put where that thing now is
  // before the Update reads the touches: `follow` is called then and moves it with
  // Repoint. The id removes it again.
  size_t AddFollower(std::function<void(Input&)> follow);
  void RemoveFollower(size_t id);
  // Moves a finger that is down, in this frame's touches too (Stationary becomes Moved).
  void Repoint(int fingerId, Vec2 screen);
  void UpdateStarting() override;

  // Screen size in pixels (the window, or the scenario's `window`).
  Vec2 screenSize = kDesignSize;

  // Component side.
  static int touchCount();
  static Touch GetTouch(int index);
  int count() const { return static_cast<int>(touches_.size()); }
  const Touch& touch(int index) const { return touches_.at(index); }
  // True once per back press, in the frame after it: the component that takes it
  // handles it (closes what it shows), so one press closes one thing.
  static bool TakeBack();
  // Whether a back press waits to be taken in this frame (it stays there).
  static bool BackWaiting();

 private:
  // The touches as this frame or pass sees them, with their phases.
  void TakeTouches();
  struct Finger {
    int id;
    Vec2 position;
    bool reported = false;
    bool moved = false;
    bool up = false;
    bool cancelled = false;
  };
  // The finger of that id that is down (neither lifted nor cancelled), or null.
  Finger* FingerDownWithId(int fingerId);
  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;
  bool changed_ = false;
  std::vector<std::pair<size_t, std::function<void(Input&)>>> followers_;
  size_t nextFollower_ = 1;
  bool backPending_ = false;
  bool back_ = false;
};

}  // namespace engine
