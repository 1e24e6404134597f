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
#include "platform/ui/Build.h"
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
    Frames();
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

  // A black key: a world sprite drawn in `order`, with its collider.
  static void Sprite(engine::Scene& s, const std::string& name, engine::GameObject* parent, engine::Rect r, int order) {
    auto* sprite = engine::AddObject(s, parent, name, r)->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = {"blackKey"};
    sprite->sortingOrder = order;
    sprite->gameObject()->AddComponent<engine::BoxCollider2D>()->order = 1;
  }
  // A button that notes its presses in `presses`.
  engine::Button* MakeButton(engine::Scene& s, const std::string& name, engine::GameObject* parent, engine::Rect r) {
    engine::Button* b = engine::AddButton(s, parent, name, "closeButton", r);
    b->onClick.AddListener([this, name] { presses.push_back(name); });
    return b;
  }

  void Build(engine::Scene& s) {
    engine::GameObject* cam = s.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>();
    engine::GameObject* canvas = engine::AddObject(s, nullptr, "Canvas", {0, 0, 1280, 720});
    engine::AddPicture(s, canvas, "Back", "woodFrame", {0, 0, 1280, 720});

    // Scroll view: viewport 400 wide at x 100; content 800 wide.
    engine::GameObject* view = engine::AddObject(s, canvas, "View", {100, 100, 400, 200});
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    engine::GameObject* content = engine::AddObject(s, view, "Content", {0, 0, 800, 200});
    for (int i = 0; i < 8; ++i) {
      engine::Image* key = engine::AddPicture(s, content, "K" + std::to_string(i), "whiteKey", {i * 100.0f, 0, 98, 200});
      key->gameObject()->AddComponent<engine::BoxCollider2D>();
    }
    // Black keys in scene order 0#, 1#, 2# with sorting orders 2, 1, 1.
    Sprite(s, "K0#", content, {70, 0, 60, 120}, 2);
    Sprite(s, "K1#", content, {170, 0, 60, 120}, 1);
    Sprite(s, "K2#", content, {270, 0, 60, 120}, 1);

    engine::GameObject* bar = engine::AddPicture(s, canvas, "Bar", "scrollbarTrack", {100, 320, 400, 40})->gameObject();
    auto* scrollbar = bar->AddComponent<engine::Scrollbar>();
    scrollbar->handle = {"scrollbarHandle"};
    scroll->viewport = view;
    scroll->content = content;
    scroll->horizontalScrollbar = scrollbar;

    engine::Button* withIcon = MakeButton(s, "IconButton", canvas, {600, 100, 80, 80});
    engine::AddPicture(s, withIcon->gameObject(), "Icon", "someIcon", {10, 10, 60, 60});
    MakeButton(s, "Covered", canvas, {800, 100, 80, 80});
    engine::AddPicture(s, canvas, "Cover", "coverPanel", {780, 80, 200, 200});

    engine::GameObject* panel = engine::AddPicture(s, canvas, "Panel", "slidingPanel", {900, 400, 200, 100})->gameObject();
    auto* animator = panel->AddComponent<engine::Animator>();
    animator->states["Show"] = {{-100, 50}, 0.5f, 0.25f};
    animator->states["Gone"] = {{0, 0}, 0.0f, 0.0f};
    MakeButton(s, "PanelButton", panel, {20, 20, 40, 40});
  }

  std::vector<std::string> presses;
};

}  // namespace desktop_test
