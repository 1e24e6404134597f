// The one road of a press: where a named object can be touched (and why not), a control
// that goes away under a held pointer, a scene touched only once it has been shown, and
// the top layer taking every pointer and key finger.
#include "platform/ui/PointerRouter.h"

#include "platform/ui/Build.h"
#include "support/DesktopFixture.h"

namespace desktop_test {
using engine::PointerRouter;
using engine::Vec2;

class PointerRouterTest : public DesktopScene {
 protected:
  PointerRouter& router() { return PointerRouter::current(); }
  std::vector<engine::Touch> Touches() {
    std::vector<engine::Touch> all;
    for (int i = 0; i < engine::Input::touchCount(); ++i) all.push_back(engine::Input::GetTouch(i));
    return all;
  }
};

TEST_F(PointerRouterTest, TheTouchablePointOfAnObjectOrWhyThereIsNone) {
  Obj("PanelButton")->localPosition = {2000, 20, 0};  // slid beside the screen
  struct Case {
    const char* name;
    const char* why;  // empty: there is a point
  } cases[] = {
      {"IconButton", ""},  // its icon child covers its middle, and is part of it
      {"K3", ""},
      {"Covered", "is covered by 'Cover'"},
      {"PanelButton", "is not on screen"},
      {"NoSuchThing", "is not in the scene"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PointerRouter::Reach reach = router().ReachOf(Obj(c.name));
    EXPECT_EQ(reach.why, c.why);
    EXPECT_EQ(reach.point.has_value(), std::string(c.why).empty());
    EXPECT_EQ(router().PointOf(c.name).has_value(), reach.point.has_value());
    if (!reach.point) continue;
    // A pointer going down and up there operates that very object.
    engine::PointerTarget t = router().layout().TargetAt(router().ToDesign(*reach.point));
    const engine::GameObject* operated = t.button ? t.button->gameObject() : t.object;
    EXPECT_EQ(operated, Obj(c.name));
  }

  // Down and up at the button's point is one press, in the next frame.
  router().Down(42, *router().PointOf("IconButton"));
  router().Up(42);
  EXPECT_TRUE(presses.empty());
  Frames();
  EXPECT_EQ(presses, std::vector<std::string>{"IconButton"});
}

TEST_F(PointerRouterTest, APointerHeldOnAControlOfASceneThatGoesIsAFingerOnTheNext) {
  const Vec2 point = *router().PointOf("IconButton");
  router().Down(7, point);
  Frames();
  EXPECT_TRUE(Touches().empty()) << "on a button, no finger";

  // The next scene loads; the pointer stays down and is a finger on what it covers.
  engine::Engine::Get().LoadScene("fixture");
  Frames();
  auto touches = Touches();
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].fingerId, 7);
  EXPECT_EQ(touches[0].phase, engine::TouchPhase::Began);
  EXPECT_FLOAT_EQ(touches[0].position.x, point.x);
  router().Up(7);
  Frames(2);
  EXPECT_TRUE(presses.empty()) << "the button it went down on is gone: nothing is pressed";
  EXPECT_TRUE(Touches().empty());
}

TEST_F(PointerRouterTest, WhatGoesDownBeforeTheSceneIsShownLandsAtTheEndOfItsFirstFrame) {
  router();  // there before the scene, as the drivers make it
  engine::Engine::Get().LoadScene("fixture");  // between frames: not shown yet
  EXPECT_FALSE(router().Ready());
  const Vec2 key{350, 250};  // on K2, below the black keys
  router().Down(1, key);
  bool ran = false;
  router().WhenShown([&] { ran = true; });
  EXPECT_FALSE(ran);
  Frames();  // the scene's first frame: it is shown at its end, and the touch lands
  EXPECT_TRUE(ran);
  EXPECT_TRUE(router().Ready());
  EXPECT_TRUE(Touches().empty());
  Frames();
  auto touches = Touches();
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].phase, engine::TouchPhase::Began);
  EXPECT_FLOAT_EQ(touches[0].position.x, key.x);
}

TEST_F(PointerRouterTest, TheTopLayerTakesEveryPointerAndKeyFinger) {
  engine::Scene* scene = engine::Engine::Get().activeScene();
  engine::GameObject* layer = scene->CreateObject("Layer");  // added last, yet it must lie on top
  layer->AddComponent<engine::TopLayer>();
  engine::AddPicture(*scene, layer, "Shade", "dialogShade", {0, 0, 1280, 720});
  Frames();
  // The key finger's own point, a point on a key, a button: nothing behind the layer.
  EXPECT_FALSE(router().ReachesKeys({350, 250}));
  EXPECT_FALSE(router().KeyDown(3000, {350, 250}));
  router().Down(1, {350, 250});
  router().Down(2, *router().ReachOf(Obj("Shade")).point);
  EXPECT_EQ(router().ReachOf(Obj("IconButton")).why, "is covered by 'Shade'");
  Frames();
  EXPECT_TRUE(Touches().empty());
  router().Up(1);
  router().Up(2);
  router().Up(3000);

  scene->Destroy(layer);
  Frames();
  EXPECT_TRUE(router().KeyDown(3000, {350, 250}));
  Frames();
  EXPECT_EQ(Touches().size(), 1u);
}

TEST_F(PointerRouterTest, AButtonFiresOnlyWhenThePressAndTheReleaseFallOnIt) {
  const Vec2 icon = *router().PointOf("IconButton");
  const Vec2 panel = *router().PointOf("PanelButton");
  // Down on one, slid over the other and up there: neither is pressed.
  router().Down(5, icon);
  router().Move(5, panel);
  router().Up(5);
  Frames(2);
  EXPECT_TRUE(presses.empty());
  // Down and up on the same one: it is.
  router().Down(6, panel);
  router().Up(6);
  Frames();
  EXPECT_EQ(presses, std::vector<std::string>{"PanelButton"});
}

}  // namespace desktop_test
