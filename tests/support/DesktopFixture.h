// A small scene for the desktop pieces: a scroll view with keys (white keys as images,
// black keys as world sprites), a scroll bar under it, buttons (one with an icon child,
// one under a panel drawn over it) and an animated panel. Design space is the screen
// (1280 x 720 window, scale 1), so design and window points are the same.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/Widgets.h"
#include "scenes/Scenes.h"
#include "support/EngineFixture.h"

namespace desktop_test {

class DesktopScene : public test_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    scenes::RegisterPictures();  // the keys and bars drawn are the app's own
    engine::Engine& eng = engine::Engine::Get();
    engine::Input::current().screenSize = {1280, 720};
    eng.RegisterScene("fixture", [this](engine::Scene& s) { Build(s); });
    eng.LoadScene("fixture");
    Frame();
  }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().RunFrame(1.0 / 60);
  }
  engine::GameObject* Obj(const std::string& name) {
    engine::GameObject* found = nullptr;
    engine::Engine::Get().activeScene()->ForEach([&](engine::GameObject& o) {
      if (!found && o.name == name) found = &o;
    });
    return found;
  }
  template <class T>
  T* Get(const std::string& name) {
    engine::GameObject* o = Obj(name);
    return o ? o->GetComponent<T>() : nullptr;
  }

  engine::GameObject* Add(engine::Scene& s, const std::string& name, engine::GameObject* parent, engine::Rect r) {
    engine::GameObject* o = s.CreateObject(name, parent);
    o->localPosition = {r.x, r.y, 0};
    o->size = {r.w, r.h};
    return o;
  }
  engine::GameObject* Picture(engine::Scene& s, const std::string& name, engine::GameObject* parent, engine::Rect r,
                              const std::string& picture) {
    engine::GameObject* o = Add(s, name, parent, r);
    o->AddComponent<engine::Image>()->sprite = {picture};
    return o;
  }
  engine::GameObject* Sprite(engine::Scene& s, const std::string& name, engine::GameObject* parent, engine::Rect r,
                             int order) {
    engine::GameObject* o = Add(s, name, parent, r);
    auto* sprite = o->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = {"blackKey"};
    sprite->sortingOrder = order;
    o->AddComponent<engine::BoxCollider2D>()->order = 1;
    return o;
  }
  engine::Button* MakeButton(engine::Scene& s, const std::string& name, engine::GameObject* parent, engine::Rect r) {
    engine::GameObject* o = Picture(s, name, parent, r, "closeButton");
    auto* b = o->AddComponent<engine::Button>();
    b->onClick.AddListener([this, name] { presses.push_back(name); });
    return b;
  }

  void Build(engine::Scene& s) {
    engine::GameObject* cam = s.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>();
    engine::GameObject* canvas = Add(s, "Canvas", nullptr, {0, 0, 1280, 720});
    Picture(s, "Back", canvas, {0, 0, 1280, 720}, "woodFrame");

    // Scroll view: viewport 400 wide at x 100; content 800 wide.
    engine::GameObject* view = Add(s, "View", canvas, {100, 100, 400, 200});
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    engine::GameObject* content = Add(s, "Content", view, {0, 0, 800, 200});
    for (int i = 0; i < 8; ++i) {
      engine::GameObject* key = Picture(s, "K" + std::to_string(i), content, {i * 100.0f, 0, 98, 200}, "whiteKey");
      key->AddComponent<engine::BoxCollider2D>();
    }
    // Black keys in scene order 0#, 1#, 2# with sorting orders 2, 1, 1.
    Sprite(s, "K0#", content, {70, 0, 60, 120}, 2);
    Sprite(s, "K1#", content, {170, 0, 60, 120}, 1);
    Sprite(s, "K2#", content, {270, 0, 60, 120}, 1);

    engine::GameObject* bar = Picture(s, "Bar", canvas, {100, 320, 400, 40}, "scrollbarTrack");
    auto* scrollbar = bar->AddComponent<engine::Scrollbar>();
    scrollbar->handle = {"scrollbarHandle"};
    scroll->viewport = view;
    scroll->content = content;
    scroll->horizontalScrollbar = scrollbar;

    engine::Button* withIcon = MakeButton(s, "IconButton", canvas, {600, 100, 80, 80});
    Picture(s, "Icon", withIcon->gameObject(), {10, 10, 60, 60}, "someIcon");
    MakeButton(s, "Covered", canvas, {800, 100, 80, 80});
    Picture(s, "Cover", canvas, {780, 80, 200, 200}, "coverPanel");

    engine::GameObject* panel = Picture(s, "Panel", canvas, {900, 400, 200, 100}, "slidingPanel");
    auto* animator = panel->AddComponent<engine::Animator>();
    animator->states["Show"] = {{-100, 50}, 0.5f, 0.25f};
    animator->states["Gone"] = {{0, 0}, 0.0f, 0.0f};
    MakeButton(s, "PanelButton", panel, {20, 20, 40, 40});
  }

  std::vector<std::string> presses;
};

}  // namespace desktop_test
