// The simulated wall clock: it stays between 1970 and the end of the year 9999 whatever
// it is set to or moved by, so no sum on it can overflow.
#include "platform/device/Device.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using engine::Device;
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kLatest = Device::kLatestUnixMs;

TEST(DeviceClock, StaysBetween1970AndTheLatestMoment) {
  const struct {
    int64_t start;
    int64_t advance;
    int64_t expected;
  } cases[] = {
      {1767225600000, 550, 1767225600550},
      {0, 0, 0},
      {kLatest, 0, kLatest},
      {kLatest - 1, 1, kLatest},
      {kLatest - 1, 2, kLatest},   // stops at the end
      {kLatest, kLatest, kLatest},  // the largest jump the scenarios allow
      {kLatest, kMax, kLatest},     // once the sum overflowed into a negative take name
      {kMax, kMax, kLatest},
      {kMax, 0, kLatest},           // a start past the end starts at the end
      {5, -10, 0},                  // back past 1970
      {kLatest, kMin, 0},
      {kMin, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.advance));
    Device d;
    d.SetClock(c.start);
    d.AdvanceClock(c.advance);
    EXPECT_EQ(d.NowUnixMs(), c.expected);
  }
}

TEST(DeviceClock, TheRealClockIsNotMoved) {
  Device d;
  d.AdvanceClock(kMax);
  EXPECT_FALSE(d.clockSimulated());
  EXPECT_LT(d.NowUnixMs(), kLatest);
}

}  // namespace
