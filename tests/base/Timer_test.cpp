// The ticker: its values and pace, and the step counts it cannot count.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/ShellFixture.h"
#include "base/Timer.h"

namespace {
using shell_test::ShellFixture;

class Host : public engine::Component {
  SONARIS_COMPONENT(Host)
};

class TimerTest : public ShellFixture {
 protected:
  // Runs the ticker on a component until it ends (at most `limit` frames); the values
  // it gave and the frame of each.
  void Run(float duration, float steps, int limit = 600) {
    engine::Engine& eng = engine::Engine::Get();
    eng.RegisterScene("t", [this](engine::Scene& s) { host = s.CreateObject("Host")->AddComponent<Host>(); });
    eng.LoadScene("t");
    OV::Timer timer;
    host->StartRoutine(timer.SetTicker(duration, steps, [&](float v) {
      values.push_back(v);
      frames.push_back(eng.clock().frameCount);
    }));
    for (int i = 0; i < limit && host->routineCount() > 0; ++i) Frames(1);
    ended = host->routineCount() == 0;
  }
  Host* host = nullptr;
  std::vector<float> values;
  std::vector<long long> frames;
  bool ended = false;
};

TEST_F(TimerTest, FourStepsTickAQuarterApart) {
  Run(1, 4);
  EXPECT_TRUE(ended);
  EXPECT_EQ(values, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0], 0);  // the first at once, when started
  for (size_t i = 1; i < frames.size(); ++i) {
    // One frame, then a quarter second (15 frames): 16 or 17 frames apart.
    EXPECT_GE(frames[i] - frames[i - 1], 16);
    EXPECT_LE(frames[i] - frames[i - 1], 17);
  }
}

TEST_F(TimerTest, TwelveStepsTickThirteenTimesTheLastJustAboveOne) {
  Run(1, 12);
  EXPECT_TRUE(ended);
  ASSERT_EQ(values.size(), 13u);
  EXPECT_LT(values[11], 1.0f);
  EXPECT_GT(values[12], 1.0f);
  EXPECT_LT(values[12], 1.1f);
}

TEST_F(TimerTest, StepsItCannotCountEndAtOnceWithAnErrorLine) {
  for (float steps : {0.0f, -3.0f, std::nanf("")}) {
    SCOPED_TRACE(steps);
    StartOver();
    values.clear();
    Run(1, steps, 5);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(values.empty());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("OV_ERROR: <Utils> SetTicker needs a positive number of steps, got ", 0), 0u) << log[0];
  }
}

}  // namespace
