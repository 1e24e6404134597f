// The view a screen shows: the design size on a 16:9 screen, turned upright on a
// portrait one, grown along the other side to fill any other shape, banded only beyond
// the longest view; screen and scene points map both ways through it.
#include "platform/input/Camera.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "support/EngineFixture.h"

namespace {

// The view through the scene's main camera, in a fresh engine.
class CameraScene : public test_support::EngineFixture {};
using engine::Camera;
using engine::Vec2;

TEST(CameraView, EveryScreenShapeShowsAViewOfItsOwnShape) {
  struct Case {
    Vec2 screen;
    Vec2 view;
    float scale;
    Vec2 offset;
  };
  const Case cases[] = {
      {{1280, 720}, {1280, 720}, 1, {0, 0}},        // the design screen itself
      {{640, 360}, {1280, 720}, 0.5f, {0, 0}},      // the smallest one served
      {{2560, 1440}, {1280, 720}, 2, {0, 0}},
      {{800, 480}, {1280, 768}, 0.625f, {0, 0}},    // a 5:3 phone: taller
      {{1024, 768}, {1280, 960}, 0.8f, {0, 0}},     // a 4:3 tablet
      {{2400, 1080}, {1600, 720}, 1.5f, {0, 0}},    // a 20:9 phone: wider
      {{720, 1280}, {720, 1280}, 1, {0, 0}},        // upright phones
      {{360, 740}, {720, 1480}, 0.5f, {0, 0}},
      {{768, 1024}, {960, 1280}, 0.8f, {0, 0}},     // an upright tablet
      {{1000, 1000}, {1280, 1280}, 1000.0f / 1280, {0, 0}},  // square counts as upright
      {{3600, 720}, {1728, 720}, 1, {936, 0}},      // beyond 2.4:1 the rest is banded
      {{360, 1600}, {720, 1728}, 0.5f, {0, 368}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << " x " << c.screen.y);
    Vec2 view = Camera::ViewSizeFor(c.screen);
    EXPECT_FLOAT_EQ(view.x, c.view.x);
    EXPECT_FLOAT_EQ(view.y, c.view.y);
    EXPECT_FLOAT_EQ(Camera::ScaleFor(c.screen), c.scale);
    EXPECT_NEAR(Camera::OffsetFor(c.screen).x, c.offset.x, 1e-3);
    EXPECT_NEAR(Camera::OffsetFor(c.screen).y, c.offset.y, 1e-3);
  }
}

TEST_F(CameraScene, ScreenAndScenePointsMapBothWaysThroughTheView) {
  engine::Engine::Get().RegisterScene("s", [](engine::Scene& s) {
    engine::GameObject* cam = s.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
  });
  engine::Engine::Get().LoadScene("s");
  Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  engine::Input::current().screenSize = {360, 740};
  EXPECT_EQ(Camera::ViewSize(), (Vec2{720, 1480}));
  engine::Vec3 world = camera->ScreenToWorldPoint({180, 700, 0});
  EXPECT_FLOAT_EQ(world.x, 360);
  EXPECT_FLOAT_EQ(world.y, 1400);
  engine::Vec3 back = camera->WorldToScreenPoint(world);
  EXPECT_FLOAT_EQ(back.x, 180);
  EXPECT_FLOAT_EQ(back.y, 700);
}

}  // namespace
