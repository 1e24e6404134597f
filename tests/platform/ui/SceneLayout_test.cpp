// What a frame shows and what a pointer hits: draw order, viewport clipping, animator
// offsets and alpha, the pointer's target, and the scroll bar's handle.
#include "platform/ui/SceneLayout.h"

#include <algorithm>

#include "platform/ui/Build.h"
#include "support/DesktopFixture.h"
#include "app/StateDump.h"

namespace desktop_test {
// A widget the engine has never heard of: its Describe alone is what makes it show.
class Badge : public engine::Widget {
  SONARIS_COMPONENT(Badge)
 public:
  std::string caption = "NEW";
  engine::WidgetLook Describe() const override {
    return {.kind = engine::WidgetLook::Kind::Label, .text = caption, .fontSize = 18, .color = {1, 0, 0, 1}};
  }
};

using engine::ItemKind;
using engine::SceneLayout;

class SceneLayoutTest : public DesktopScene {
 protected:
  engine::SceneLayout Layout() {
    engine::SceneLayout layout;
    layout.Build(engine::Engine::Get().activeScene());
    return layout;
  }
  static std::vector<std::string> PictureOrder(const engine::SceneLayout& layout) {
    std::vector<std::string> names;
    for (const auto& item : layout.items())
      if (item.kind == engine::ItemKind::Picture && item.alpha > 0) names.push_back(item.object->name);
    return names;
  }
  static const engine::DrawItem* ItemOf(const engine::SceneLayout& layout, const std::string& name,
                                         engine::ItemKind kind = engine::ItemKind::Picture) {
    for (const auto& item : layout.items())
      if (item.object->name == name && item.kind == kind) return &item;
    return nullptr;
  }
};

TEST_F(SceneLayoutTest, ImagesInSceneOrderThenSpritesBySortingOrderWithinTheirParent) {
  auto order = PictureOrder(Layout());
  // Keys K4..K7 lie beyond the 400-wide viewport and are not drawn at all.
  std::vector<std::string> expected = {"Back", "K0", "K1", "K2", "K3", "K1#", "K2#", "K0#",
                                       "Bar", "IconButton", "Icon", "Covered", "Cover", "Panel", "PanelButton"};
  EXPECT_EQ(order, expected);
}

TEST_F(SceneLayoutTest, ContentIsClippedToItsViewportAndFollowsTheScrollBar) {
  Get<engine::Scrollbar>("Bar")->SetValue(1);
  Frames();  // the scroll view places its content in LateUpdate
  engine::SceneLayout layout = Layout();
  const auto* k7 = ItemOf(layout, "K7");
  ASSERT_NE(k7, nullptr);
  EXPECT_FLOAT_EQ(k7->rect.x, 100 + 700 - 400);
  EXPECT_FLOAT_EQ(k7->clip.x, 100);
  EXPECT_FLOAT_EQ(k7->clip.w, 400);
  EXPECT_EQ(ItemOf(layout, "K0"), nullptr) << "scrolled out of the viewport";
  // Outside the viewport nothing is clipped but the screen.
  const auto* bar = ItemOf(layout, "Bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->clip.w, 1280);
}

TEST_F(SceneLayoutTest, AnimatorOffsetsMoveAndItsAlphaFadesTheWholeSubtree) {
  Get<engine::Animator>("Panel")->Play("Show");
  Frames(30);  // well past the 0.25 s of the state
  engine::SceneLayout layout = Layout();
  const auto* panel = ItemOf(layout, "Panel");
  const auto* child = ItemOf(layout, "PanelButton");
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_FLOAT_EQ(panel->rect.x, 800);
  EXPECT_FLOAT_EQ(panel->rect.y, 450);
  EXPECT_FLOAT_EQ(child->rect.x, 820);
  EXPECT_NEAR(panel->alpha, 0.5f, 1e-4);
  EXPECT_NEAR(child->alpha, 0.5f, 1e-4);
  // The pointer finds the button where it is drawn, not where it rests.
  EXPECT_EQ(layout.TargetAt({840, 490}).button, Get<engine::Button>("PanelButton"));
  EXPECT_EQ(layout.TargetAt({940, 440}).button, nullptr);

  Get<engine::Animator>("Panel")->Play("Gone");
  Frames();
  layout = Layout();
  EXPECT_EQ(ItemOf(layout, "Panel"), nullptr) << "a fully transparent panel is not drawn";
  EXPECT_EQ(layout.TargetAt({820, 470}).button, nullptr) << "nor does it catch the pointer";
}

TEST_F(SceneLayoutTest, InactiveObjectsAndDisabledComponentsAreLeftOut) {
  Obj("IconButton")->SetActive(false);
  Get<engine::Image>("Cover")->enabled = false;
  engine::SceneLayout layout = Layout();
  EXPECT_EQ(ItemOf(layout, "IconButton"), nullptr);
  EXPECT_EQ(ItemOf(layout, "Icon"), nullptr);
  EXPECT_EQ(ItemOf(layout, "Cover"), nullptr);
  EXPECT_EQ(layout.TargetAt({840, 140}).button, Get<engine::Button>("Covered")) << "nothing covers it now";
}

TEST_F(SceneLayoutTest, PointerTargets) {
  engine::SceneLayout layout = Layout();
  struct Case {
    engine::Vec2 p;
    const char* button;     // expected button object, or null
    const char* scrollbar;  // expected scroll bar object, or null
    const char* object;     // topmost UI element
  };
  const Case cases[] = {
      {{640, 140}, "IconButton", nullptr, "Icon"},      // an icon child belongs to its button
      {{605, 105}, "IconButton", nullptr, "IconButton"},
      {{840, 140}, nullptr, nullptr, "Cover"},          // a panel drawn over a button shields it
      {{150, 250}, nullptr, nullptr, "K0"},             // keys are no buttons
      {{200, 50}, nullptr, nullptr, "Back"},
      {{300, 340}, nullptr, "Bar", "Bar"},
      {{1279, 719}, nullptr, nullptr, "Back"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    engine::PointerTarget t = layout.TargetAt(c.p);
    EXPECT_EQ(t.button, c.button ? Get<engine::Button>(c.button) : nullptr);
    EXPECT_EQ(t.scrollbar, c.scrollbar ? Get<engine::Scrollbar>(c.scrollbar) : nullptr);
    ASSERT_NE(t.object, nullptr);
    EXPECT_EQ(t.object->name, c.object);
  }
  // World sprites are not UI: a point on a black key reaches the white key image below.
  EXPECT_EQ(layout.TargetAt({200, 150}).object->name, "K1");
  // Outside the screen there is nothing.
  EXPECT_EQ(layout.TargetAt({-5, 100}).object, nullptr);
}

TEST_F(SceneLayoutTest, ButtonsWithoutPicturesBecomePlatesNamedAfterTheirObject) {
  Get<engine::Image>("Covered")->sprite = {};
  engine::GameObject* bare = engine::Engine::Get().activeScene()->CreateObject("ZoomInButton", Obj("Canvas"));
  bare->localPosition = {1000, 600, 0};
  bare->size = {60, 60};
  bare->AddComponent<engine::Button>();
  engine::SceneLayout layout = Layout();
  const auto* plate = ItemOf(layout, "ZoomInButton", engine::ItemKind::Plate);
  ASSERT_NE(plate, nullptr);
  EXPECT_EQ(plate->picture, "ZoomInButton");
  EXPECT_EQ(layout.TargetAt({1030, 630}).button, bare->GetComponent<engine::Button>());
  EXPECT_NE(ItemOf(layout, "Covered", engine::ItemKind::Plate), nullptr);
}

TEST_F(SceneLayoutTest, ScrollViewUnderThePointerElseTheFirstOne) {
  engine::SceneLayout layout = Layout();
  auto* view = Get<engine::ScrollRect>("View");
  EXPECT_EQ(layout.ScrollViewAt({200, 200}), view);
  EXPECT_EQ(layout.ScrollViewAt({1200, 700}), view);
}

TEST(ScrollbarHandle, PlacedByValueAndHandleSizeAndBackAgain) {
  struct Case {
    float value, handleSize;
    engine::ScrollbarDirection dir;
  };
  const Case cases[] = {
      {0, 0.5f, engine::ScrollbarDirection::LeftToRight},   {1, 0.5f, engine::ScrollbarDirection::LeftToRight},
      {0.42f, 0.535f, engine::ScrollbarDirection::LeftToRight}, {0.25f, 0.0f, engine::ScrollbarDirection::LeftToRight},
      {0.7f, 0.3f, engine::ScrollbarDirection::BottomToTop},  {0, 0.3f, engine::ScrollbarDirection::BottomToTop},
  };
  const engine::Rect track{100, 600, 1000, 60};
  const engine::Rect column{10, 100, 40, 500};
  for (const Case& c : cases) {
    engine::Scrollbar bar;
    bar.direction = c.dir;
    bar.handleSize = c.handleSize;
    bar.SetValueWithoutNotify(c.value);
    const bool vertical = c.dir == engine::ScrollbarDirection::BottomToTop;
    engine::Rect t = vertical ? column : track;
    engine::Rect h = engine::SceneLayout::HandleRect(bar, t);
    SCOPED_TRACE(c.value);
    // Inside the track, never thinner than a grip.
    EXPECT_GE(h.x, t.x - 1e-3);
    EXPECT_LE(h.x + h.w, t.x + t.w + 1e-3);
    EXPECT_GE(h.y, t.y - 1e-3);
    EXPECT_LE(h.y + h.h, t.y + t.h + 1e-3);
    EXPECT_GE(vertical ? h.h : h.w, 36 - 1e-3);
    if (!vertical && c.handleSize >= 0.1f) {
      EXPECT_NEAR(h.w, c.handleSize * t.w, 1e-3);
    }
    if (c.value == 0 && !vertical) {
      EXPECT_FLOAT_EQ(h.x, t.x);
    }
    if (c.value == 0 && vertical) {
      EXPECT_NEAR(h.y + h.h, t.y + t.h, 1e-3) << "bottom to top starts at the bottom";
    }
    if (c.value == 1) {
      EXPECT_NEAR(h.x + h.w, t.x + t.w, 1e-3);
    }
    // Dragging the handle to where it is gives the same value.
    float start = vertical ? h.y : h.x;
    EXPECT_NEAR(engine::SceneLayout::ValueForHandleStart(bar, t, start), c.value, 1e-4);
  }
  // Beyond either end the value stops at 0 and 1.
  engine::Scrollbar bar;
  bar.handleSize = 0.5f;
  EXPECT_EQ(engine::SceneLayout::ValueForHandleStart(bar, track, -500), 0);
  EXPECT_EQ(engine::SceneLayout::ValueForHandleStart(bar, track, 5000), 1);
}

TEST(Intersect, OfRects) {
  struct Case {
    engine::Rect a, b, out;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
      {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, 0, 0}},
      {{0, 0, 100, 50}, {10, 10, 20, 20}, {10, 10, 20, 20}},
  };
  for (const Case& c : cases) {
    engine::Rect r = engine::Intersect(c.a, c.b);
    EXPECT_FLOAT_EQ(r.x, c.out.x);
    EXPECT_FLOAT_EQ(r.y, c.out.y);
    EXPECT_FLOAT_EQ(r.w, c.out.w);
    EXPECT_FLOAT_EQ(r.h, c.out.h);
  }
}

TEST_F(SceneLayoutTest, ANewWidgetIsDrawnHitAndDumpedFromItsDescriptionAlone) {
  engine::Scene& scene = *engine::Engine::Get().activeScene();
  engine::GameObject* o = engine::AddObject(scene, nullptr, "Badge", {900, 600, 80, 40});
  o->AddComponent<Badge>();
  engine::SceneLayout layout = Layout();
  const engine::DrawItem* item = ItemOf(layout, "Badge", engine::ItemKind::Text);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text, "NEW");
  EXPECT_FLOAT_EQ(item->fontSize, 18);
  EXPECT_EQ(layout.TargetAt({940, 620}).object, o) << "a UI text catches the pointer";
  bool dumped = false;
  const auto state = app::BuildState();
  for (const auto& entry : state["objects"])
    if (entry["name"] == "Badge") dumped = entry["text"] == "NEW";
  EXPECT_TRUE(dumped);
  // Disabled, it leaves the frame but the dump still reports what it holds.
  o->GetComponent<Badge>()->enabled = false;
  EXPECT_EQ(ItemOf(Layout(), "Badge", engine::ItemKind::Text), nullptr);
}

}  // namespace desktop_test
