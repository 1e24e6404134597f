#include "base/Timer.h"

#include <charconv>
#include <string>

#include "base/Logger.h"

namespace OV {
namespace {
// Its lines read as they did when the timer logged through OV::Utils.
const Logger& TimerLog() {
  static const Logger log{"Utils"};
  return log;
}

std::string Number(float v) {
  char buf[32];
  auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return std::string(buf, end);
}

engine::Routine Ticker(float duration, float steps, std::function<void(float)> tickerCallback) {
  // Zero, negative or NaN steps would never let the sum reach 1.
  if (!(steps > 0)) {
    TimerLog().Error("SetTicker needs a positive number of steps, got " + Number(steps));
    co_return;
  }
  float step = 1.0f / steps;
  float total = 0;
  const float pause = duration / steps;
  while (static_cast<int>(total) < 1) {
    float next = total + step;
    if (next == total) {  // the step is lost in the sum's rounding: it would tick for ever
      TimerLog().Error("SetTicker cannot count " + Number(steps) + " steps; stopped at " + Number(total));
      co_return;
    }
    total = next;
    if (tickerCallback) tickerCallback(total);
    co_await engine::NextFrame{};
    co_await engine::WaitSeconds{pause > 0 ? pause : 0};
  }
}
}  // namespace

engine::Routine Timer::SetTicker(float duration, float steps, std::function<void(float)> tickerCallback) {
  return Ticker(duration, steps, std::move(tickerCallback));
}

}  // namespace OV
