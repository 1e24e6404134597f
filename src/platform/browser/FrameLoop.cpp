// The browser's loop: the page's animation frames call the step while something happens
// (a finger, a sound, a picture that changed, all within the last second); once nothing
// has for a second, a frame runs every 100 ms instead, so an idle page costs next to
// nothing, and the next touch, key or MIDI message brings the animation frames back at
// once. Every touch, mouse button or key the canvas or the page sees runs the input at
// once, after SDL's own handlers have queued the event, and the sound it starts is
// rendered right then (web/audio.js). When the step says stop, the page is told
// (Module.onSonarisStopped) and the loop ends.
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <memory>

#include "platform/desktop/FrameLoop.h"

namespace desktop {
namespace {

struct Loop {
  std::function<bool()> step;
  std::function<void()> input;
  std::function<int()> end;
  bool ended = false;
};

Loop& TheLoop() {
  static Loop loop;
  return loop;
}

// clang-format off
EM_JS(void, StartPageLoop, (), {
  var loop = { raf: 0, timer: 0, busyAt: performance.now(), ended: false, frames: 0, idleFrames: 0, frameMs: 0 };
  Module.sonarisLoop = loop;
  var IDLE_AFTER_MS = 1000, IDLE_FRAME_MS = 100;
  var pump = function (now, leadMs) { if (Module.sonarisAudio) Module.sonarisAudio.pump(now, leadMs); };
  var busy = function () {
    return performance.now() - loop.busyAt < IDLE_AFTER_MS || (Module.sonarisAudio && Module.sonarisAudio.streaming);
  };
  var frame = function () {
    loop.raf = 0;
    loop.timer = 0;
    if (loop.ended) return;
    // What sounds is queued to last through the frame (as long as the longest of late).
    pump(false, loop.frameMs);
    var start = performance.now();
    if (!Module._sonaris_frame()) { loop.ended = true; return; }
    var took = performance.now() - start;
    // (A scene's loading is no measure of the frames to come.)
    loop.frameMs = Math.max(Math.min(took, 50), loop.frameMs * 0.98);
    // A long frame did something large (a scene loaded): what follows it may move.
    if (took > 20) loop.busyAt = performance.now();
    pump(true);
    loop.frames++;
    schedule();
  };
  var schedule = function () {
    if (loop.ended || loop.raf || loop.timer) return;
    // A hidden page gets no animation frames: its frames come by the timer (which the
    // browser slows down), so it still hears what happens.
    if (busy() && !document.hidden) {
      loop.raf = requestAnimationFrame(frame);
    } else {
      loop.idleFrames++;
      loop.timer = setTimeout(frame, IDLE_FRAME_MS);
    }
  };
  // Something happened: back to the animation frames at once.
  loop.wake = function () {
    loop.busyAt = performance.now();
    if (loop.timer) {
      clearTimeout(loop.timer);
      loop.timer = 0;
      schedule();
    }
  };
  // The input pass now; what it started sounds now. A touch, a button, a key going down
  // or a MIDI message first wakes a suspended audio context (from within its handler).
  var input = function (wake) {
    if (loop.ended) return;
    if (wake && Module.sonarisAudio) Module.sonarisAudio.wake();
    pump(false);
    Module._sonaris_input_now();
    pump(true);
    loop.wake();
  };
  loop.inputNow = function (wake) { input(wake !== false); };
  var onEvent = function (e) { input(e.type === "touchstart" || e.type === "mousedown" || e.type === "keydown"); };
  var canvas = Module.canvas;
  ["touchstart", "touchend", "touchmove", "touchcancel", "mousedown", "mouseup"].forEach(function (type) {
    canvas.addEventListener(type, onEvent, { passive: false });
  });
  ["keydown", "keyup"].forEach(function (type) { window.addEventListener(type, onEvent, { passive: true }); });
  ["resize", "focus", "blur"].forEach(function (type) { window.addEventListener(type, loop.wake); });
  // Hidden or shown: SDL has queued the window's event; the app hears it now (it goes
  // quiet, or comes back), not at a frame that a hidden page may not get.
  document.addEventListener("visibilitychange", function () {
    input(false);
    if (loop.raf && document.hidden) {
      cancelAnimationFrame(loop.raf);
      loop.raf = 0;
      schedule();
    }
  });
  schedule();
});
EM_JS(void, PageLoopBusy, (), {
  if (Module.sonarisLoop) Module.sonarisLoop.busyAt = performance.now();
});
// clang-format on

}  // namespace

int RunFrameLoop(std::function<bool()> step, std::function<void()> input, std::function<int()> end) {
  Loop& loop = TheLoop();
  loop.step = std::move(step);
  loop.input = std::move(input);
  loop.end = std::move(end);
  StartPageLoop();
  // The page's events run the loop from here on; what it needs lives in TheLoop.
  emscripten_unwind_to_js_event_loop();
}

bool HostedByPage() { return true; }

void PictureChanged() { PageLoopBusy(); }

}  // namespace desktop

extern "C" {

// One frame; 0 once the app has stopped (the page is told).
EMSCRIPTEN_KEEPALIVE int sonaris_frame() {
  desktop::Loop& loop = desktop::TheLoop();
  if (loop.ended) return 0;
  if (loop.step()) return 1;
  loop.ended = true;
  const int status = loop.end();
  EM_ASM({ if (Module.onSonarisStopped) Module.onSonarisStopped($0); }, status);
  return 0;
}

EMSCRIPTEN_KEEPALIVE void sonaris_input_now() {
  desktop::Loop& loop = desktop::TheLoop();
  if (!loop.ended && loop.input) loop.input();
}
}
