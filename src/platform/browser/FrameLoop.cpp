// The browser's loop: the page's animation frames call the step, and every touch, mouse
// button or key the canvas or the page sees runs the input at once, after SDL's own
// handlers have queued the event. When the step says stop, the page is told
// (Module.onSonarisStopped) and the loop ends.
#include <emscripten.h>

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

void Frame() {
  Loop& loop = TheLoop();
  if (loop.ended) return;
  if (loop.step()) return;
  loop.ended = true;
  emscripten_cancel_main_loop();
  const int status = loop.end();
  EM_ASM({ if (Module.onSonarisStopped) Module.onSonarisStopped($0); }, status);
}

// clang-format off
EM_JS(void, ListenForInput, (), {
  var run = function() { if (Module._sonaris_input_now) Module._sonaris_input_now(); };
  var canvas = Module.canvas;
  ["touchstart", "touchend", "touchmove", "touchcancel", "mousedown", "mouseup"].forEach(function(type) {
    canvas.addEventListener(type, run, { passive: true });
  });
  ["keydown", "keyup"].forEach(function(type) { window.addEventListener(type, run, { passive: true }); });
});
// clang-format on

}  // namespace

int RunFrameLoop(std::function<bool()> step, std::function<void()> input, std::function<int()> end) {
  Loop& loop = TheLoop();
  loop.step = std::move(step);
  loop.input = std::move(input);
  loop.end = std::move(end);
  ListenForInput();
  // The display's rate, and the loop never returns here (what it needs lives in TheLoop).
  emscripten_set_main_loop(Frame, 0, 1);
  return 0;
}

bool HostedByPage() { return true; }

}  // namespace desktop

extern "C" EMSCRIPTEN_KEEPALIVE void sonaris_input_now() {
  desktop::Loop& loop = desktop::TheLoop();
  if (!loop.ended && loop.input) loop.input();
}
