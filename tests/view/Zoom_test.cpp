// The twelve zoom levels, their store and the scroll-bar nudge.
#include <algorithm>

#include "support/ControlsFixture.h"
#include "view/ScrollViewController.h"

namespace controls_test {
namespace {
using OV::AppData;

class ZoomTest : public ControlsFixture {};

TEST_F(ZoomTest, StartUpAppliesTheStoredLevelWithoutWritingIt) {
  struct Case {
    bool stored;
    int value;
    int level;
    float scale;  // content x scale after start-up
  };
  const Case cases[] = {
      {false, 0, 0, 1.3f},  // scene's own scale, nothing applied
      {true, -3, 0, 1.3f},  {true, 0, 0, 1.3f},     {true, 1, 1, 1.25f},
      {true, 3, 3, 1.15f},  {true, 11, 11, 0.75f},
      {true, 12, 11, 0.75f},  // beyond the last level: the narrowest
      {true, 40, 11, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(c.value) : "absent");
    StartOver();
    if (c.stored) prefs().SetInt(AppData::KEY_ZOOM_LEVEL, c.value);
    Load();
    content->localScale.y = 0.9f;
    Frames();
    EXPECT_EQ(zoom->currentZoomLevel, c.level);
    EXPECT_EQ(content->localScale.x, c.scale);
    EXPECT_EQ(content->localScale.y, 0.9f);
    EXPECT_EQ(LinesWith("OV_LOG: <Zoom> ZoomLevel: ").front(),
              "OV_LOG: <Zoom> ZoomLevel: " + std::to_string(c.stored ? c.value : 0));
    EXPECT_EQ(LinesWith("OV_ERROR: <Zoom>").size(), c.value > 11 ? 1u : 0u);
    EXPECT_EQ(prefs().HasKey(AppData::KEY_ZOOM_LEVEL), c.stored);
    if (c.stored) {
      EXPECT_EQ(prefs().GetInt(AppData::KEY_ZOOM_LEVEL), c.value);
    }
  }
}

TEST_F(ZoomTest, AStepNudgesAScrollBarPastTheMiddleAndTheNudgeIsStored) {
  struct Case {
    float before, after;
    const char* logged;  // nullptr: no nudge
  };
  const Case cases[] = {{0.8f, 0.79f, "0.79"}, {0.51f, 0.5f, "0.5"}, {0.5f, 0.5f, nullptr},
                        {0.2f, 0.2f, nullptr}, {1.0f, 0.99f, "0.99"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    StartOver();
    prefs().SetFloat(AppData::KEY_SCROLL_POS, c.before);
    Load();
    Frames();
    log.clear();
    zoom->OnZoomOut();
    EXPECT_EQ(scrollbar->value(), c.after);
    EXPECT_EQ(prefs().GetFloat(AppData::KEY_SCROLL_POS), c.after);
    std::vector<std::string> expected{"OV_LOG: <Zoom> ZoomLevel: 1"};
    if (c.logged) expected.push_back(std::string("OV_LOG: <Zoom> Reposition Scroll level: ") + c.logged);
    EXPECT_EQ(log, expected);
  }
}

TEST_F(ZoomTest, TheStartUpNudgeMovesTheBarButTheStoreKeepsThePlaceThePlayerLeft) {
  // Relaunching at a level past 0 with the bar past the middle used to store the nudged
  // value, so the keyboard crept 0.01 to the left at every launch.
  prefs().SetInt(AppData::KEY_ZOOM_LEVEL, 3);
  prefs().SetFloat(AppData::KEY_SCROLL_POS, 0.7f);
  Load();
  Frames();
  EXPECT_EQ(scrollbar->value(), 0.7f + -0.01f);
  EXPECT_EQ(prefs().GetFloat(AppData::KEY_SCROLL_POS), 0.7f);
  EXPECT_EQ(LinesWith("Reposition Scroll level: ").size(), 1u);
  // A later press nudges and stores as before.
  log.clear();
  zoom->OnZoomIn();
  EXPECT_EQ(prefs().GetFloat(AppData::KEY_SCROLL_POS), 0.7f + -0.01f + -0.01f);
}

TEST_F(ZoomTest, PressesAtTheEndsAreIgnoredAndOppositePressesCancel) {
  Load(/*withScrollbar=*/false);
  Frames();
  log.clear();
  zoom->OnZoomIn();  // at level 0
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(prefs().HasKey(AppData::KEY_ZOOM_LEVEL));
  zoom->OnZoomOut();
  zoom->OnZoomIn();
  EXPECT_EQ(zoom->currentZoomLevel, 0);
  EXPECT_EQ(prefs().GetInt(AppData::KEY_ZOOM_LEVEL), 0);
  EXPECT_EQ(content->localScale.x, 1.3f);
  // Each step narrows by 0.05 down to 0.75, then back up to 1.3; extra presses do nothing.
  const float widths[] = {1.3f, 1.25f, 1.2f, 1.15f, 1.1f, 1.05f, 1.0f, 0.95f, 0.9f, 0.85f, 0.8f, 0.75f};
  for (int level = 1; level <= 13; ++level) {
    zoom->OnZoomOut();
    EXPECT_EQ(content->localScale.x, widths[std::min(level, 11)]) << "out to " << level;
  }
  EXPECT_EQ(zoom->currentZoomLevel, 11);
  EXPECT_EQ(prefs().GetInt(AppData::KEY_ZOOM_LEVEL), 11);
  for (int level = 10; level >= -2; --level) {
    zoom->OnZoomIn();
    EXPECT_EQ(content->localScale.x, widths[std::max(level, 0)]) << "in to " << level;
  }
  EXPECT_EQ(prefs().GetInt(AppData::KEY_ZOOM_LEVEL), 0);
  EXPECT_EQ(LinesWith("ZoomLevel: ").size(), 2u + 11u + 11u);
}

TEST_F(ZoomTest, ScrollViewControllerNamesItsObjectWhenADragBegins) {
  Load();
  auto* view = content->parent()->AddComponent<OV::ScrollViewController>();
  Frames();
  log.clear();
  engine::BeginDragHandler* handler = view;
  handler->OnBeginDrag();
  EXPECT_EQ(log, (std::vector<std::string>{"OV_LOG: <ScrollViewController> They started dragging Keyboard"}));
}

}  // namespace
}  // namespace controls_test
