// Frame time as components see it. Headless frames are exactly 1/60 s.
#pragma once

namespace engine {

struct FrameClock {
  double deltaTime = 0;        // seconds of the current frame
  double time = 0;             // seconds since start, at the start of this frame
  double realtime = 0;         // real seconds since start (simulated when headless)
  long long frameCount = 0;    // frames begun so far
};

class Time {
 public:
  static float deltaTime();
  static float time();
  static float realtimeSinceStartup();
  static long long frameCount();
};

}  // namespace engine
