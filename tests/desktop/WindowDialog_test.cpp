// Dialogs inside the window: they cover the scene for the pointer, a choice closes the
// dialog once and runs its action, and the share dialog offers the file only with one.
#include "platform/desktop/WindowDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/desktop/SceneLayout.h"
#include "platform/desktop/ShareDialog.h"
#include "platform/device/Device.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/Widgets.h"

namespace {

// Opens dialogs over a scene holding one key, then checks what lies under a point and what a
// button press leaves behind. No pointer events are sent: hits are looked up in a freshly built
// layout, and presses are posted to the engine to run during the next frame. Hence a frame runs
// after each dialog is shown and after presses are posted. The engine is reset on both sides of
// each test.
class WindowDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::Engine& eng = engine::Engine::Get();
    eng.RegisterScene("s", [](engine::Scene& s) {
      engine::GameObject* key = s.CreateObject("Key");
      key->localPosition = {600, 300, 0};
      key->size = {80, 300};
      key->AddComponent<engine::Image>()->sprite = {"whiteKey"};
      key->AddComponent<engine::BoxCollider2D>();
    });
    eng.LoadScene("s");
    Frame();
  }
  void TearDown() override { engine::Engine::Reset(); }
  void Frame() { engine::Engine::Get().RunFrame(1.0 / 60); }
  // Keeps the first match in the scene's order and gives null when there is none, which the tests
  // use to check that a dialog is gone.
  engine::GameObject* Find(const std::string& name) {
    engine::GameObject* found = nullptr;
    engine::Engine::Get().activeScene()->ForEach([&](engine::GameObject& o) {
      if (!found && o.name == name) found = &o;
    });
    return found;
  }
  // The layout is rebuilt on each call because dialogs change the scene. The returned button
  // belongs to a scene object, so it stays usable after the local layout is gone.
  engine::Button* ButtonAt(engine::Vec2 point) {
    desktop::SceneLayout layout;
    layout.Build(engine::Engine::Get().activeScene());
    return layout.TargetAt(point).button;
  }
};

TEST_F(WindowDialogTest, TheShadeTakesThePointerAndAChoiceClosesOnce) {
  std::vector<std::string> chosen;
  // The actions hold `chosen` by reference, so it is declared before the dialog and outlives it.
  engine::GameObject* root = desktop::ShowWindowDialog(
      {"Title", {"one line"}, {{"No", "No", [&] { chosen.push_back("no"); }}, {"Yes", "Yes", [&] { chosen.push_back("yes"); }, true}}});
  ASSERT_NE(root, nullptr);
  Frame();
  // Anywhere on the screen the pointer meets the dialog, never the key behind it.
  EXPECT_EQ(ButtonAt({20, 20}), root->GetComponent<engine::Button>());
  // The dialog's root carries a button of its own, which is what a point outside the choices
  // resolves to.
  EXPECT_EQ(ButtonAt({640, 650}), root->GetComponent<engine::Button>());
  engine::GameObject* yes = Find("Yes");
  ASSERT_NE(yes, nullptr);
  engine::Rect r = yes->WorldRect();
  EXPECT_EQ(ButtonAt({r.x + r.w / 2, r.y + r.h / 2}), yes->GetComponent<engine::Button>());

  // Both pressed in one frame: the first counts.
  engine::Button* yesButton = yes->GetComponent<engine::Button>();
  // Both buttons are fetched before either press is posted, since a choice takes the dialog out of
  // the scene.
  engine::Button* noButton = Find("No")->GetComponent<engine::Button>();
  // Yes is posted first although No is listed first, so the result shows that press order decides.
  // The second press must add nothing to `chosen`.
  engine::Engine::Get().Post([=] { yesButton->Press(); });
  engine::Engine::Get().Post([=] { noButton->Press(); });
  Frame();
  EXPECT_EQ(chosen, std::vector<std::string>{"yes"});
  EXPECT_EQ(Find("WindowDialog"), nullptr);
  // Closing removes the dialog alone; the scene behind it stays.
  EXPECT_NE(Find("Key"), nullptr);
}

TEST_F(WindowDialogTest, ShareDialogShowsWhatIsSharedAndOffersTheFileOnlyWithOne) {
  desktop::ShowShareDialog({"Velmora - Sonaris", "Hey there!!", "text", "https://example.com/app", ""}, "/tmp");
  Frame();
  std::vector<std::string> lines;
  engine::Engine::Get().activeScene()->ForEach([&](engine::GameObject& o) {
    if (o.name == "DialogTitle" || o.name == "DialogLine") lines.push_back(o.GetComponent<engine::Text>()->text);
  });
  // Guards the index 3 read below. More lines are allowed, and the text of the third is left
  // unchecked.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Velmora - Sonaris");
  EXPECT_EQ(lines[1], "Hey there!!");
  EXPECT_EQ(lines[3], "https://example.com/app");
  EXPECT_EQ(Find("DialogShowFile"), nullptr);
  ASSERT_NE(Find("DialogClose"), nullptr);
  engine::Button* close = Find("DialogClose")->GetComponent<engine::Button>();
  engine::Engine::Get().Post([=] { close->Press(); });
  Frame();
  EXPECT_EQ(Find("WindowDialog"), nullptr);

  // This time the link is empty and the last field names a file, so the file button has to depend
  // on the file.
  desktop::ShowShareDialog({"t", "s", "x", "", "file:///tmp/recording-1.wav"}, "/tmp");
  Frame();
  EXPECT_NE(Find("DialogShowFile"), nullptr);
}

}  // namespace
