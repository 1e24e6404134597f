// Routines that run across frames: C++20 coroutines started on a component. Between
// steps a routine waits for the next frame, the end of the frame, seconds of real time,
// or until a condition holds (a web request done, a permission answered). The engine
// resumes them on the main thread; a routine ends with its steps or with its component.
//
//   engine::Routine Blink() { co_await engine::NextFrame{}; co_await engine::WaitSeconds{0.5f}; }
//   StartRoutine(Blink());
//
// Name a WaitUntil before awaiting it:
//   engine::WaitUntil loaded{[request] { return request->isDone(); }};
//   co_await loaded;
// GCC 12 destroys a temporary that owns resources twice when it is the operand of
// co_await (a std::function holding a lambda with captures is such a temporary).
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, Until };

struct RoutinePromise;
using RoutineHandle = std::coroutine_handle<RoutinePromise>;

class Routine {
 public:
  using promise_type = RoutinePromise;
  Routine() = default;
  explicit Routine(RoutineHandle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  RoutineHandle Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  RoutineHandle handle_;
};

struct RoutinePromise {
  WaitKind wait = WaitKind::None;
  long long waitFrame = 0;   // frame in which the wait began
  double resumeAt = 0;       // real time, for Seconds
  std::function<bool()> until;
  std::exception_ptr error;

  Routine get_return_object() { return Routine(RoutineHandle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { error = std::current_exception(); }
};

// Frame number and real time as the routine scheduler sees them (set by the engine).
long long RoutineClockFrame();
double RoutineClockRealtime();

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(RoutineHandle h) const noexcept {
    h.promise().wait = WaitKind::NextFrame;
    h.promise().waitFrame = RoutineClockFrame();
  }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(RoutineHandle h) const noexcept {
    h.promise().wait = WaitKind::EndOfFrame;
    h.promise().waitFrame = RoutineClockFrame();
  }
  void await_resume() const noexcept {}
};

// Seconds of real time, not scaled by the engine's time scale.
struct WaitSeconds {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(RoutineHandle h) const noexcept {
    h.promise().wait = WaitKind::Seconds;
    h.promise().waitFrame = RoutineClockFrame();
    h.promise().resumeAt = RoutineClockRealtime() + seconds;
  }
  void await_resume() const noexcept {}
};

// Resumes in the first later frame in which `condition` returns true. Await it as a
// named object, never as a temporary (see above).
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(RoutineHandle h) noexcept {
    h.promise().wait = WaitKind::Until;
    h.promise().waitFrame = RoutineClockFrame();
    h.promise().until = std::move(condition);
  }
  void await_resume() const noexcept {}
};

}  // namespace engine
