// Touch phases as a frame sees them.
#include <gtest/gtest.h>

#include "platform/input/Input.h"

namespace {
using engine::Input;
using engine::TouchPhase;

// Finger calls take effect in the touch list at the next BeginFrame, so each check follows one.
TEST(InputTest, PhasesAcrossFrames) {
  Input in;
  in.FingerDown(7, {10, 10});
  in.BeginFrame();
  ASSERT_EQ(in.count(), 1);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
  in.BeginFrame();
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
  in.FingerMove(7, {20, 10});
  in.BeginFrame();
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.touch(0).position.x, 20);
  // The position is still {20, 10}, so the phase comes from a change of place, not from the call.
  in.FingerMove(7, {20, 10});  // no real move
  in.BeginFrame();
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
  in.FingerUp(7);
  in.BeginFrame();
  // A lifted finger stays in the list for one frame, so that Ended can be read.
  ASSERT_EQ(in.count(), 1);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
  in.BeginFrame();
  EXPECT_EQ(in.count(), 0);
}

TEST(InputTest, ATapBetweenTwoFramesIsStillSeenBegunThenEnded) {
  Input in;
  in.FingerDown(1, {5, 5});
  in.FingerUp(1);
  // The release waits a frame, or the tap would never show as Began.
  in.BeginFrame();
  ASSERT_EQ(in.count(), 1);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
  in.BeginFrame();
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
  in.BeginFrame();
  EXPECT_EQ(in.count(), 0);
}

TEST(InputTest, FingersKeepTheOrderTheyCameDownIn) {
  Input in;
  in.FingerDown(3, {1, 1});
  in.FingerDown(1, {2, 2});
  in.BeginFrame();
  in.FingerUp(3);
  in.FingerDown(3, {4, 4});  // a new touch with a reused id
  in.BeginFrame();
  // Finger 3 is listed twice, ended at index 0 and new at index 2, so its id alone does not pick
  // out one touch.
  ASSERT_EQ(in.count(), 3);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(in.touch(1).fingerId, 1);
  EXPECT_EQ(in.touch(2).phase, TouchPhase::Began);
}

}  // namespace
