// The top bar's placing rule: the design screen's one row exactly as it always stood,
// spare room before the right-hand group on a wider view, gaps closed up on a slightly
// narrower one and more rows on a narrower still, with every control inside the bar,
// none over another and no group broken.
#include "scenes/TopBarLayout.h"

#include <gtest/gtest.h>

#include <map>

#include "scenes/Layout.h"

namespace {
using namespace scenes::layout;

std::map<std::string, engine::Rect> ByName(const BarPlan& plan) {
  std::map<std::string, engine::Rect> rects;
  for (const PlacedSlot& s : plan.slots) rects[s.name] = s.rect;
  return rects;
}

TEST(TopBarLayout, TheDesignScreenHasOneRowWhereTheControlsAlwaysStood) {
  BarPlan plan = PlaceBar(TopBarSlots(), kScreenW);
  EXPECT_EQ(plan.rows, 1);
  EXPECT_FLOAT_EQ(plan.height, kTopBarH);
  const std::map<std::string, float> x = {
      {"PitchDownButton", 24},  {"PitchText", 112},     {"PitchUpButton", 270},     {"SoundButton", 362},
      {"CouplerButton", 456},   {"MusicNoteButton", 608}, {"ZoomOutButton", 744},     {"ZoomInButton", 840},
      {"SettingsButton", 944},  {"RecordButton", 1048},  {"RecordingsButton", 1144}, {"TopBarCloseButton", 1232}};
  auto rects = ByName(plan);
  ASSERT_EQ(rects.size(), x.size());
  for (const auto& [name, at] : x) {
    EXPECT_FLOAT_EQ(rects[name].x, at) << name;
    EXPECT_FLOAT_EQ(rects[name].y, 8) << name;
    EXPECT_FLOAT_EQ(rects[name].h, 80) << name;
  }
  EXPECT_FLOAT_EQ(rects["CouplerButton"].w, 136);
  EXPECT_FLOAT_EQ(rects["TopBarCloseButton"].w, 44);
}

TEST(TopBarLayout, AWiderViewGivesItsSpareRoomToTheRightHandGroup) {
  auto design = ByName(PlaceBar(TopBarSlots(), kScreenW));
  BarPlan plan = PlaceBar(TopBarSlots(), 1600);
  EXPECT_EQ(plan.rows, 1);
  auto wide = ByName(plan);
  EXPECT_FLOAT_EQ(wide["ZoomInButton"].x, design["ZoomInButton"].x);
  for (const char* name : {"SettingsButton", "RecordButton", "RecordingsButton", "TopBarCloseButton"})
    EXPECT_FLOAT_EQ(wide[name].x, design[name].x + 320) << name;
}

// Any width a view can have (its short side is at least 720) and narrower ones, for a
// bar that grows more controls.
TEST(TopBarLayout, ANarrowerViewTakesMoreRowsAndKeepsEveryControlInside) {
  struct Case {
    float width;
    int rows;
  };
  for (Case c : {Case{1279, 1}, Case{1200, 1}, Case{1150, 2}, Case{960, 2}, Case{720, 2}, Case{600, 3}, Case{400, 4}}) {
    SCOPED_TRACE(c.width);
    BarPlan plan = PlaceBar(TopBarSlots(), c.width);
    EXPECT_EQ(plan.rows, c.rows);
    EXPECT_FLOAT_EQ(plan.height, c.rows * kTopBarH);
    ASSERT_EQ(plan.slots.size(), TopBarSlots().size());
    for (size_t i = 0; i < plan.slots.size(); ++i) {
      const engine::Rect r = plan.slots[i].rect;
      EXPECT_GE(r.x, kRowLead - 1e-3f) << plan.slots[i].name;
      EXPECT_LE(r.x + r.w, c.width - kRowEnd + 1e-3f) << plan.slots[i].name;
      EXPECT_LE(r.y + r.h, plan.height) << plan.slots[i].name;
      if (i == 0) continue;
      // In reading order, never over the one before.
      const engine::Rect before = plan.slots[i - 1].rect;
      if (r.y == before.y) {
        EXPECT_GE(r.x, before.x + before.w) << plan.slots[i].name;
      } else {
        EXPECT_GT(r.y, before.y) << plan.slots[i].name;
        EXPECT_FALSE(TopBarSlots()[i].keepWithPrevious) << plan.slots[i].name << " was parted from its group";
      }
    }
    // The close tab keeps to the right end of the last row.
    const engine::Rect close = plan.Slot("TopBarCloseButton");
    EXPECT_FLOAT_EQ(close.x + close.w, c.width - kRowEnd);
    EXPECT_FLOAT_EQ(close.y, (c.rows - 1) * kTopBarH + kBarButtonY);
  }
}

TEST(TopBarLayout, AControlNotInTheListHasNoPlace) {
  EXPECT_EQ(PlaceBar(TopBarSlots(), kScreenW).Slot("NoSuchButton").w, 0);
}

}  // namespace
