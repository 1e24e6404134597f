#include "scenes/KeyTouchPoint.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"

namespace scenes {
namespace {
// How far down its key a finger rests, as a part of the key's height.
constexpr float kTouchHeight = 0.95f;
}  // namespace

namespace {
// The keys by name, from one walk of the tree, walked again only once the tree changed
// (an object added, removed, moved, switched on or off): the key hints ask for every key
// in each frame.
struct KeyIndex {
  uint64_t serial = 0;
  uint64_t version = 0;
  std::unordered_map<std::string, engine::GameObject*> keys;
};
}  // namespace

engine::GameObject* FindKey(const std::string& keyName) {
  engine::Engine& eng = engine::Engine::Get();
  engine::Scene* scene = eng.activeScene();
  if (!scene) return nullptr;
  KeyIndex& index = eng.Service<KeyIndex>();
  if (index.serial != scene->serial() || index.version != scene->treeVersion()) {
    index.keys.clear();
    // The first active one of each name in scene order, as a search would find it.
    scene->ForEach([&](engine::GameObject& o) {
      if (o.parent() && o.parent()->name == "Content" && o.activeInHierarchy()) index.keys.try_emplace(o.name, &o);
    });
    index.serial = scene->serial();
    index.version = scene->treeVersion();
  }
  const auto it = index.keys.find(keyName);
  return it == index.keys.end() ? nullptr : it->second;
}

std::optional<engine::Vec2> KeyTouchPoint(const std::string& keyName) {
  engine::GameObject* key = FindKey(keyName);
  auto* collider = key ? key->GetComponent<engine::BoxCollider2D>() : nullptr;
  if (!collider) return std::nullopt;
  // Near the key's bottom edge, which no other key covers (the black keys end above the
  // white keys' lower part), in the middle of the part of it that is on screen.
  const engine::Rect r = collider->WorldBounds();
  engine::Camera* camera = engine::Camera::main();
  const engine::Vec2 screen = engine::Input::current().screenSize;
  auto toScreen = [camera](engine::Vec2 p) {
    engine::Vec3 s = camera ? camera->WorldToScreenPoint({p.x, p.y, 0}) : engine::Vec3{p.x, p.y, 0};
    return engine::Vec2{s.x, s.y};
  };
  auto toWorld = [camera](engine::Vec2 p) {
    engine::Vec3 w = camera ? camera->ScreenToWorldPoint({p.x, p.y, 0}) : engine::Vec3{p.x, p.y, 0};
    return engine::Vec2{w.x, w.y};
  };
  const float y = r.y + r.h * kTouchHeight;
  const float left = std::max(r.x, toWorld({0, 0}).x);
  const float right = std::min(r.x + r.w, toWorld({screen.x, 0}).x);
  const float x = left < right ? (left + right) / 2 : r.x + r.w / 2;
  return toScreen({x, y});
}

}  // namespace scenes
