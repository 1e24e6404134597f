// Dialogs inside the window: they cover the scene for the pointer, a choice closes the
// dialog once and runs its action, and the share dialog offers the file only with one.
#include "platform/desktop/WindowDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/SceneLayout.h"
#include "platform/desktop/ConsentDialog.h"
#include "platform/desktop/Screenshot.h"
#include "platform/desktop/ShareDialog.h"
#include "platform/device/Device.h"
#include "platform/input/CloseOnBack.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"
#include "platform/sdk/ConsentSdk.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/Widgets.h"
#include "scenes/Scenes.h"
#include "support/EngineFixture.h"

namespace {

class WindowDialogTest : public test_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    engine::Engine& eng = engine::Engine::Get();
    eng.RegisterScene("s", [](engine::Scene& s) {
      engine::GameObject* key = s.CreateObject("Key");
      key->localPosition = {600, 300, 0};
      key->size = {80, 300};
      key->AddComponent<engine::Image>()->sprite = {"whiteKey"};
      key->AddComponent<engine::BoxCollider2D>();
    });
    eng.LoadScene("s");
    Frames();
  }
  engine::GameObject* Find(const std::string& name) {
    engine::GameObject* found = nullptr;
    engine::Engine::Get().activeScene()->ForEach([&](engine::GameObject& o) {
      if (!found && o.name == name) found = &o;
    });
    return found;
  }
  engine::Button* ButtonAt(engine::Vec2 point) {
    engine::SceneLayout layout;
    layout.Build(engine::Engine::Get().activeScene());
    return layout.TargetAt(point).button;
  }
};

TEST_F(WindowDialogTest, TheShadeTakesThePointerAndAChoiceClosesOnce) {
  std::vector<std::string> chosen;
  engine::GameObject* root = desktop::ShowWindowDialog(
      {"Title", {"one line"}, {{"No", "No", [&] { chosen.push_back("no"); }}, {"Yes", "Yes", [&] { chosen.push_back("yes"); }, true}}, ""});
  ASSERT_NE(root, nullptr);
  Frames();
  // Anywhere on the screen the pointer meets the dialog, never the key behind it.
  EXPECT_EQ(ButtonAt({20, 20}), root->GetComponent<engine::Button>());
  EXPECT_EQ(ButtonAt({640, 650}), root->GetComponent<engine::Button>());
  engine::GameObject* yes = Find("Yes");
  ASSERT_NE(yes, nullptr);
  engine::Rect r = yes->WorldRect();
  EXPECT_EQ(ButtonAt({r.x + r.w / 2, r.y + r.h / 2}), yes->GetComponent<engine::Button>());

  // Both pressed in one frame: the first counts.
  engine::Button* yesButton = yes->GetComponent<engine::Button>();
  engine::Button* noButton = Find("No")->GetComponent<engine::Button>();
  engine::Engine::Get().Post([=] { yesButton->Press(); });
  engine::Engine::Get().Post([=] { noButton->Press(); });
  Frames();
  EXPECT_EQ(chosen, std::vector<std::string>{"yes"});
  EXPECT_EQ(Find("WindowDialog"), nullptr);
  EXPECT_NE(Find("Key"), nullptr);
}

// On a view narrower than the panel (a phone held upright) the panel is scaled down to
// fit, also when the screen turns while it is open, and its choices stay in reach.
TEST_F(WindowDialogTest, ThePanelFitsTheViewAndFollowsItWhenTheScreenTurns) {
  desktop::ShowShareDialog({"Velmora - Sonaris", "Hey there!!",
                            "I found this app and I think you should look at it. It's pretty good",
                            "https://example.com/app", "file:///tmp/recording-1.wav"},
                           "/tmp");
  Frames();
  for (engine::Vec2 screen : {engine::Vec2{360, 740}, engine::Vec2{1280, 720}, engine::Vec2{768, 1024}}) {
    SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
    engine::Input::current().screenSize = screen;
    Frames();
    const engine::Rect view = engine::SceneLayout::Screen();
    const engine::Rect shade = Find("WindowDialog")->WorldRect();
    EXPECT_FLOAT_EQ(shade.w, view.w);
    EXPECT_FLOAT_EQ(shade.h, view.h);
    const engine::Rect panel = Find("DialogPanel")->WorldRect();
    EXPECT_GE(panel.x, 0);
    EXPECT_LE(panel.x + panel.w, view.w);
    EXPECT_NEAR(panel.x, view.w - panel.x - panel.w, 0.01) << "in the middle";
    for (const char* name : {"DialogShowFile", "DialogClose"})
      EXPECT_TRUE(engine::PointerRouter::current().PointOf(name)) << name;
  }
}

TEST_F(WindowDialogTest, ShareDialogShowsWhatIsSharedAndOffersTheFileOnlyWithOne) {
  desktop::ShowShareDialog({"Velmora - Sonaris", "Hey there!!", "text", "https://example.com/app", ""}, "/tmp");
  Frames();
  std::vector<std::string> lines;
  engine::Engine::Get().activeScene()->ForEach([&](engine::GameObject& o) {
    if (o.name == "DialogTitle" || o.name == "DialogLine") lines.push_back(o.GetComponent<engine::Text>()->text);
  });
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Velmora - Sonaris");
  EXPECT_EQ(lines[1], "Hey there!!");
  EXPECT_EQ(lines[3], "https://example.com/app");
  EXPECT_EQ(Find("DialogShowFile"), nullptr);
  ASSERT_NE(Find("DialogClose"), nullptr);
  engine::Button* close = Find("DialogClose")->GetComponent<engine::Button>();
  engine::Engine::Get().Post([=] { close->Press(); });
  Frames();
  EXPECT_EQ(Find("WindowDialog"), nullptr);

  desktop::ShowShareDialog({"t", "s", "x", "", "file:///tmp/recording-1.wav"}, "/tmp");
  Frames();
  EXPECT_NE(Find("DialogShowFile"), nullptr);
}

// Esc closes the topmost thing open, a window dialog above any bar: once, the settings
// bar under the share dialog closed and the dialog stayed for good.
TEST_F(WindowDialogTest, EscClosesTheTopmostFirstTheDialogThenTheBarUnderIt) {
  bool barOpen = true;
  engine::GameObject* bar = engine::Engine::Get().activeScene()->CreateObject("Bar");
  auto* back = bar->AddComponent<engine::CloseOnBack>();
  back->isOpen = [&] { return barOpen; };
  back->close = [&] { barOpen = false; };
  auto esc = [this] {
    engine::Input::current().PressBack();
    Frames();
  };
  struct Case {
    const char* name;
    std::function<void()> show;
    bool escCloses;  // else the dialog stays, and the bar under it too
  } cases[] = {
      {"share", [] { desktop::ShowShareDialog({"t", "s", "x", "https://example.com", ""}, "/tmp"); }, true},
      {"no back choice", [] { desktop::ShowWindowDialog({"Title", {"line"}, {{"Ok", "Ok", nullptr}}, ""}); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    barOpen = true;
    c.show();
    Frames();
    esc();
    EXPECT_EQ(Find("WindowDialog") == nullptr, c.escCloses);
    EXPECT_TRUE(barOpen);
    if (!c.escCloses) {
      engine::Button* ok = Find("Ok")->GetComponent<engine::Button>();
      engine::Engine::Get().Post([=] { ok->Press(); });
      Frames();
    }
    esc();
    EXPECT_FALSE(barOpen);
  }
}

}  // namespace

namespace {

// The consent form over the real first scene, drawn as the window shows it: a light
// panel in the middle, the scene behind darkened by the shade.
TEST_F(WindowDialogTest, TheConsentDialogIsDrawnOverTheScene) {
  scenes::RegisterPictures();
  engine::Engine& eng = engine::Engine::Get();
  eng.RegisterScene("first", scenes::BuildFirstScene);
  eng.RegisterScene("main", [](engine::Scene&) {});
  engine::Engine::Get().DropService<sdk::ConsentInformation>();  // unscripted: a first launch in the European area asks
  sdk::ConsentInformation::Get().SetPresenter(
      [](std::function<void(bool)> answered) { desktop::ShowConsentDialog(std::move(answered)); });
  eng.LoadScene("first");
  for (int i = 0; i < 6; ++i) Frames();
  ASSERT_NE(Find("ConsentAcceptButton"), nullptr);

  auto luma = [](SDL_Surface* s, int x, int y) {
    uint32_t v = static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
    SDL_Color c{};
    SDL_GetRGB(v, s->format, &c.r, &c.g, &c.b);
    return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
  };
  std::string error;
  SDL_Surface* before = nullptr;
  {
    // The same scene without the dialog, for the shade's comparison.
    engine::GameObject* dialog = Find("WindowDialog");
    dialog->SetActive(false);
    before = desktop::DrawSceneToSurface(eng.activeScene(), 1280, 720, error);
    dialog->SetActive(true);
  }
  SDL_Surface* with = desktop::DrawSceneToSurface(eng.activeScene(), 1280, 720, error);
  ASSERT_TRUE(before && with) << error;
  desktop::SavePng(with, std::string(SONARIS_BINARY_DIR) + "/tmp/consent-dialog.png", error);
  EXPECT_GT(luma(with, 300, 400), 170) << "the parchment panel";
  EXPECT_LT(luma(with, 40, 40), luma(before, 40, 40) * 0.7) << "the shade darkens the scene behind";
  SDL_FreeSurface(before);
  SDL_FreeSurface(with);

  // One gold frame: the name plate under the form is hidden while the form shows.
  engine::GameObject* plate = nullptr;
  eng.activeScene()->ForEach([&](engine::GameObject& o) {
    if (o.name == "ContextScreen") plate = &o;
  });
  ASSERT_NE(plate, nullptr);
  EXPECT_FALSE(plate->activeSelf());

  engine::Button* accept = Find("ConsentAcceptButton")->GetComponent<engine::Button>();
  eng.Post([=] { accept->Press(); });
  for (int i = 0; i < 6; ++i) Frames();
  EXPECT_EQ(eng.activeScene()->name(), "main");
  EXPECT_TRUE(sdk::ConsentInformation::Get().consented());
  engine::Engine::Get().DropService<sdk::ConsentInformation>();
}

// The consent form says that Esc answers "Do not consent", and so it does.
TEST_F(WindowDialogTest, EscOnTheConsentFormIsDoNotConsentAsTheFormSays) {
  std::vector<bool> answers;
  desktop::ShowConsentDialog([&](bool consented) { answers.push_back(consented); });
  Frames();
  bool said = false;
  engine::Engine::Get().activeScene()->ForEach([&](engine::GameObject& o) {
    if (o.name == "DialogLine" && o.GetComponent<engine::Text>()->text.find("Esc") != std::string::npos) said = true;
  });
  EXPECT_TRUE(said);
  engine::Input::current().PressBack();
  Frames();
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(Find("WindowDialog"), nullptr);
}

}  // namespace
