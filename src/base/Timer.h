// Ticks a callback in fixed steps over a duration: SetTicker(1, 4, cb) calls cb with
// 0.25, 0.5, 0.75 and 1, about a quarter of a second apart. It returns the routine
// without starting it; the caller starts it on a component of its choice.
//
//   component->StartRoutine(OV::Utils::timer().SetTicker(2.0f, 8, [](float done) { ... }));
#pragma once

#include <functional>

#include "platform/core/Routine.h"

namespace OV {

class Timer {
 public:
  // The callback gets the single-precision sum of the steps so far. A sum that lands
  // just below 1 after `steps` additions gets one more tick, just above 1. A `steps`
  // that is not positive (or so large that a step no longer moves the sum) logs an
  // error line and ends the routine at once.
  engine::Routine SetTicker(float duration, float steps, std::function<void(float)> tickerCallback);
};

}  // namespace OV
