// The point test: where a black key lies over a white key, the black key answers; the
// colliders follow their object's scale (the zoom stretches the content).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Physics2D.h"
#include "support/EngineFixture.h"

namespace {

class PhysicsTest : public test_support::EngineFixture {};

TEST_F(PhysicsTest, TheColliderOnTopAnswersAndScaleIsFollowed) {
  engine::Engine::Get().RegisterScene("s", [](engine::Scene& s) {
    auto* content = s.CreateObject("Content");
    content->localScale = {2, 1, 1};
    auto* white = s.CreateObject("D4", content);
    white->size = {80, 500};
    white->AddComponent<engine::BoxCollider2D>();
    auto* black = s.CreateObject("C4#", content);
    black->localPosition = {-25, 0, 0};
    black->size = {50, 300};
    black->AddComponent<engine::BoxCollider2D>()->order = 1;
    auto* later = s.CreateObject("E4", content);  // later in scene order, lower in the stack
    later->localPosition = {70, 400, 0};
    later->size = {10, 10};
    later->SetActive(false);
    later->AddComponent<engine::BoxCollider2D>();
  });
  engine::Engine::Get().LoadScene("s");
  struct Case {
    engine::Vec2 point;
    const char* hit;
  } cases[] = {
      {{10, 100}, "C4#"},   // inside both: the black key lies on top
      {{10, 400}, "D4"},    // below the black key
      {{150, 100}, "D4"},   // x scaled by 2: the white key reaches 160
      {{170, 100}, nullptr},
      {{-40, 100}, "C4#"},  // the black key starts at -50 after scaling
      {{150, 405}, "D4"},   // the inactive collider on top of D4 never answers
  };
  for (const auto& c : cases) {
    engine::RaycastHit2D hit = engine::Physics2D::Raycast(c.point, {0, 0});
    if (!c.hit) {
      EXPECT_FALSE(hit) << c.point.x;
    } else {
      ASSERT_TRUE(hit) << c.point.x;
      EXPECT_EQ(hit.collider->gameObject()->name, c.hit);
    }
  }
}

// The point test asks the colliders it keeps, so it must follow the scene as it changes:
// moves in the tree (equal order: the one later in scene order answers), colliders that
// join later, are disabled, deactivated or destroyed.
TEST_F(PhysicsTest, TheAnswerFollowsTheSceneAsItChanges) {
  engine::Engine::Get().RegisterScene("s", [](engine::Scene& s) {
    for (const char* name : {"first", "second"}) {
      auto* o = s.CreateObject(name);
      o->size = {100, 100};
      o->AddComponent<engine::BoxCollider2D>();
    }
    s.CreateObject("holder");
  });
  engine::Engine::Get().LoadScene("s");
  engine::Scene* scene = engine::Engine::Get().activeScene();
  auto hit = [] {
    engine::BoxCollider2D* c = engine::Physics2D::OverlapPoint({50, 50});
    return c ? c->gameObject()->name : std::string("none");
  };
  engine::GameObject* first = scene->Find("first");
  engine::GameObject* second = scene->Find("second");
  EXPECT_EQ(hit(), "second");
  first->SetParent(scene->Find("holder"));  // now after "second" in scene order
  EXPECT_EQ(hit(), "first");
  auto* late = scene->CreateObject("late");
  late->size = {100, 100};
  late->AddComponent<engine::BoxCollider2D>();
  EXPECT_EQ(hit(), "late");  // a root, after holder and its child
  first->SetParent(nullptr);  // a root again, the last one
  EXPECT_EQ(hit(), "first");
  first->GetComponent<engine::BoxCollider2D>()->enabled = false;
  EXPECT_EQ(hit(), "late");
  late->SetActive(false);
  EXPECT_EQ(hit(), "second");
  scene->DestroyImmediate(second);
  EXPECT_EQ(hit(), "none");
  late->SetActive(true);
  EXPECT_EQ(hit(), "late");
}

// The point test keeps each collider's world rect until a transform changes: every way
// a key can move is seen by the very next test (a parent's scale, as the zoom sets it;
// a parent's position, as the scroll view sets it; the key's own place and size; its
// collider's size and offset), and keys far apart along a wide keyboard all answer.
TEST_F(PhysicsTest, TheAnswerFollowsEveryMoveAtOnce) {
  engine::Engine::Get().RegisterScene("s", [](engine::Scene& s) {
    auto* content = s.CreateObject("Content");
    for (int i = 0; i < 39; ++i) {
      auto* key = s.CreateObject("k" + std::to_string(i), content);
      key->localPosition = {i * 100.0f, 0, 0};
      key->size = {90, 500};
      key->AddComponent<engine::BoxCollider2D>();
    }
  });
  engine::Engine::Get().LoadScene("s");
  engine::Scene* scene = engine::Engine::Get().activeScene();
  engine::GameObject* content = scene->Find("Content");
  engine::GameObject* k5 = scene->Find("k5");
  auto hit = [](float x, float y = 100) {
    engine::BoxCollider2D* c = engine::Physics2D::OverlapPoint({x, y});
    return c ? c->gameObject()->name : std::string("none");
  };
  for (int i = 0; i < 39; ++i) EXPECT_EQ(hit(i * 100.0f + 45), "k" + std::to_string(i));
  EXPECT_EQ(hit(595), "none");  // the gap between two keys
  content->localScale.x = 2;  // the zoom
  EXPECT_EQ(hit(1010), "k5");
  EXPECT_EQ(hit(3890 * 2 - 10), "k38");
  content->localPosition.x = -1000;  // the scroll view
  EXPECT_EQ(hit(10), "k5");
  k5->localPosition = {0, 0, 0};  // the key itself
  EXPECT_EQ(hit(-990), "k5");
  k5->size = {10, 500};
  EXPECT_EQ(hit(-960), "k0");
  auto* box = k5->GetComponent<engine::BoxCollider2D>();
  box->size = {45, 50};  // its collider, over k0 (later in scene order: on top)
  EXPECT_EQ(hit(-960, 20), "k5");
  EXPECT_EQ(hit(-960, 60), "k0");
  box->offset.y = 50;
  EXPECT_EQ(hit(-960, 60), "k5");
  EXPECT_EQ(hit(-960, 20), "k0");
}

// The stacking rule on its own: the higher order answers wherever it lies in scene
// order; at equal order the later collider answers; a disabled collider never answers,
// and answers again once enabled.
TEST_F(PhysicsTest, HigherOrderThenLaterAnswersAndDisabledNever) {
  struct Box {
    const char* name;
    int order;
    bool enabled;
  };
  struct Case {
    const char* what;
    std::vector<Box> boxes;  // in scene order, all over the point
    const char* hit;
  };
  const Case cases[] = {
      {"equal order: the later one", {{"early", 0, true}, {"late", 0, true}}, "late"},
      {"three at equal order: the last", {{"a", 2, true}, {"b", 2, true}, {"c", 2, true}}, "c"},
      {"a higher order earlier in scene order", {{"high", 1, true}, {"low", 0, true}}, "high"},
      {"a higher order later in scene order", {{"low", 0, true}, {"high", 1, true}}, "high"},
      {"the highest among ties below it", {{"x", 1, true}, {"top", 3, true}, {"y", 1, true}}, "top"},
      {"a disabled one on top: the next", {{"under", 0, true}, {"off", 5, false}}, "under"},
      {"a disabled later one at equal order", {{"on", 0, true}, {"off", 0, false}}, "on"},
      {"only disabled ones: none", {{"off1", 0, false}, {"off2", 1, false}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Engine::Reset();
    engine::Engine::Get().RegisterScene("s", [&c](engine::Scene& s) {
      for (const Box& b : c.boxes) {
        auto* o = s.CreateObject(b.name);
        o->size = {100, 100};
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->order = b.order;
        box->enabled = b.enabled;
      }
    });
    engine::Engine::Get().LoadScene("s");
    engine::BoxCollider2D* hit = engine::Physics2D::OverlapPoint({50, 50});
    EXPECT_EQ(hit ? hit->gameObject()->name : std::string("none"), c.hit ? c.hit : "none");
    // Switched on again, a disabled collider answers by the same rule.
    for (const Box& b : c.boxes)
      if (!b.enabled) engine::Engine::Get().activeScene()->Find(b.name)->GetComponent<engine::BoxCollider2D>()->enabled = true;
    hit = engine::Physics2D::OverlapPoint({50, 50});
    ASSERT_NE(hit, nullptr);
    const Box* expected = &c.boxes.front();
    for (const Box& b : c.boxes)
      if (b.order >= expected->order) expected = &b;
    EXPECT_EQ(hit->gameObject()->name, expected->name) << "all enabled";
  }
}

}  // namespace
