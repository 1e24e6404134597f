/*
 * Turns the drivers' finger events into the touches a frame reads. Events only change fingers_;
 * TakeTouches builds touches_ from it and forgets fingers whose end it has reported. Followers may
 * then shift both lists through Repoint. A back press travels separately, from backPending_ to
 * back_ at BeginFrame.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <utility>

#include "platform/core/Engine.h"

namespace engine {

// Lifted fingers are skipped, so an id pressed again before the next frame starts a new entry
// behind the old one.
Input::Finger* Input::FingerDownWithId(int fingerId) {
  for (auto& f : fingers_)
    if (f.id == fingerId && !f.up && !f.cancelled) return &f;
  return nullptr;
}

void Input::FingerDown(int fingerId, Vec2 screen) {
  // A finger that is down already only moves.
  if (FingerDownWithId(fingerId)) return FingerMove(fingerId, screen);
  fingers_.push_back(Finger{fingerId, screen});
  changed_ = true;
}

void Input::FingerMove(int fingerId, Vec2 screen) {
  Finger* f = FingerDownWithId(fingerId);
  if (!f || f->position == screen) return;
  f->position = screen;
  f->moved = true;
  changed_ = true;
}

void Input::FingerUp(int fingerId) {
  if (Finger* f = FingerDownWithId(fingerId)) {
    f->up = true;
    changed_ = true;
  }
}

void Input::FingerCancel(int fingerId) {
  if (Finger* f = FingerDownWithId(fingerId)) {
    f->cancelled = true;
    changed_ = true;
  }
}

void Input::BeginFrame() {
  // back_ is overwritten each frame: a press nobody took is gone in the next one, and several
  // presses between two frames count as one.
  back_ = std::exchange(backPending_, false);
  TakeTouches();
}

void Input::TakeTouches() {
  changed_ = false;
  touches_.clear();
  std::vector<Finger> kept;
  for (auto& f : fingers_) {
    Touch t{f.id, f.position, TouchPhase::Stationary};
    bool keep = true;
    // The order of these tests matters. A finger down and up between two frames gives Began and is
    // kept with `up` still set, so the next call gives Ended and drops it.
    if (!f.reported) {
      // A finger put down and lifted between two frames still shows its Began first.
      t.phase = TouchPhase::Began;
      f.reported = true;
    } else if (f.cancelled) {
      t.phase = TouchPhase::Canceled;
      keep = false;
    } else if (f.up) {
      t.phase = TouchPhase::Ended;
      keep = false;
    } else if (f.moved) {
      t.phase = TouchPhase::Moved;
    }
    f.moved = false;
    touches_.push_back(t);
    if (keep) kept.push_back(f);
  }
  fingers_ = std::move(kept);
}

size_t Input::AddFollower(std::function<void(Input&)> follow) {
  followers_.emplace_back(nextFollower_, std::move(follow));
  return nextFollower_++;
}

void Input::RemoveFollower(size_t id) {
  std::erase_if(followers_, [id](const auto& f) { return f.first == id; });
}

void Input::UpdateStarting() {
  // A follower must not add or remove followers during its call, since that would change the
  // vector being walked.
  for (auto& [id, follow] : followers_)
    if (follow) follow(*this);
}

void Input::Repoint(int fingerId, Vec2 screen) {
  for (auto& f : fingers_) {
    if (f.id != fingerId || f.up || f.cancelled) continue;
    // Both lists are changed: the finger, so that later frames start from here, and the touch, so
    // that this frame sees it. f.moved stays as it is, so this shift is not reported as a second
    // move next frame.
    f.position = screen;
    for (auto& t : touches_) {
      if (t.fingerId != fingerId || t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
      if (t.position == screen) continue;
      t.position = screen;
      if (t.phase == TouchPhase::Stationary) t.phase = TouchPhase::Moved;
    }
    return;
  }
}

void Input::Clear() {
  fingers_.clear();
  touches_.clear();
  changed_ = false;
  backPending_ = back_ = false;
}

Input& Input::current() { return Engine::Get().Service<Input>(); }
int Input::touchCount() { return current().count(); }
Touch Input::GetTouch(int index) { return current().touch(index); }
bool Input::TakeBack() { return std::exchange(current().back_, false); }
bool Input::BackWaiting() { return current().back_; }

}  // namespace engine
