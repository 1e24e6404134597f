#include "scenes/KeyTouchPoint.h"

#include "platform/core/Engine.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"

namespace scenes {

engine::GameObject* FindKey(const std::string& keyName) {
  engine::Scene* scene = engine::Engine::Get().activeScene();
  engine::GameObject* key = nullptr;
  if (scene)
    scene->ForEach([&](engine::GameObject& o) {
      if (!key && o.name == keyName && o.parent() && o.parent()->name == "Content" && o.activeInHierarchy())
        key = &o;
    });
  return key;
}

std::optional<engine::Vec2> KeyTouchPoint(const std::string& keyName) {
  engine::GameObject* key = FindKey(keyName);
  auto* collider = key ? key->GetComponent<engine::BoxCollider2D>() : nullptr;
  if (!collider) return std::nullopt;
  engine::Camera* camera = engine::Camera::main();
  engine::Rect r = collider->WorldBounds();
  engine::Vec2 screen = engine::Input::current().screenSize;
  std::optional<engine::Vec2> fallback;
  // From the bottom of the key up, from its middle outwards.
  for (int row = 9; row >= 0; --row) {
    for (int k = 0; k < 9; ++k) {
      int col = 4 + ((k % 2) ? (k + 1) / 2 : -(k / 2));
      engine::Vec2 p{r.x + r.w * (col + 0.5f) / 9, r.y + r.h * (row + 0.5f) / 10};
      if (engine::Physics2D::OverlapPoint(p) != collider) continue;
      engine::Vec3 s = camera ? camera->WorldToScreenPoint({p.x, p.y, 0}) : engine::Vec3{p.x, p.y, 0};
      if (s.x >= 0 && s.y >= 0 && s.x < screen.x && s.y < screen.y) return engine::Vec2{s.x, s.y};
      if (!fallback) fallback = engine::Vec2{s.x, s.y};
    }
  }
  return fallback;
}

}  // namespace scenes
