// The start-up: the consent flow's outcomes with their lines in order, the request it
// sends, and the main scene reached exactly once whatever the consent SDK answers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "scenes/Scenes.h"
#include "platform/sdk/ConsentSdk.h"
#include "support/ShellFixture.h"

namespace {
using shell_test::ShellFixture;

// One row of the outcome table. The lines are the complete expected flow log in order, so an extra
// or missing line fails the case as well.
struct ConsentCase {
  const char* name;
  sdk::ConsentScript script;
  std::vector<std::string> lines;
};

// The first status is what the SDK reports before any form, the answer what it reports after the
// form. By default a form is there and answering it settles the consent.
sdk::ConsentScript Script(sdk::ConsentStatus initial, bool form = true,
                          sdk::ConsentStatus answer = sdk::ConsentStatus::Obtained) {
  sdk::ConsentScript s;
  s.initial = initial;
  s.formAvailable = form;
  s.answer = answer;
  return s;
}

// Step 0 fails the update, 1 the loading and any other value the showing of the form. The
// conditional picks the member itself, so the message is assigned straight into it. The rest of
// the script would succeed, which leaves the failure as the only thing that differs.
sdk::ConsentScript Failing(sdk::ConsentStatus initial, int step, const char* message) {
  sdk::ConsentScript s = Script(initial);
  (step == 0 ? s.failUpdate : step == 1 ? s.failLoad : s.failShow) = message;
  return s;
}

// Ends the expected lines of every row in the table, failures included: the step after consent
// must run whatever the outcome.
const char* kAtt = "OV_LOG: <ContextScreenManager> Not IOS platform";

class StartupTest : public ShellFixture {
 protected:
  // The real first scene, and a stand-in "main" that counts its loads.
  void Launch(const sdk::ConsentScript& script) {
    // The script has to be in place before the first scene runs, since its first frame already
    // sends the request.
    sdk::ConsentInformation::Get().Script(script);
    engine::Engine& eng = engine::Engine::Get();
    eng.RegisterScene("first", scenes::BuildFirstScene);
    eng.RegisterScene("main", [this](engine::Scene&) { ++mainLoads; });
    eng.LoadScene("first");
  }
  // Keeps the lines of the two tags in their order. Other log lines are dropped, so they cannot
  // upset the exact comparison.
  std::vector<std::string> FlowLines() const {
    std::vector<std::string> out;
    for (const auto& l : log)
      if (l.find("<GDPR>") != std::string::npos || l.find("<ContextScreenManager>") != std::string::npos)
        out.push_back(l);
    return out;
  }
  int mainLoads = 0;
};

TEST_F(StartupTest, EveryConsentOutcomeReachesTheMainSceneOnce) {
  using S = sdk::ConsentStatus;
  const std::vector<ConsentCase> cases = {
      {"obtained at an earlier launch", Script(S::Obtained), {"OV_LOG: <GDPR> ContentStatus: Obtained", kAtt}},
      {"not required", Script(S::NotRequired), {"OV_LOG: <GDPR> ContentStatus: NotRequired", kAtt}},
      {"no form", Script(S::Required, false), {"OV_LOG: <GDPR> Consent form not available", kAtt}},
      {"required, then answered",
       Script(S::Required),
       {"OV_LOG: <GDPR> ContentStatus: Required", "OV_LOG: <GDPR> Consent status required",
        "OV_LOG: <GDPR> Showing consent form", "OV_LOG: <GDPR> Consent provided",
        "OV_LOG: <GDPR> ContentStatus: Obtained", kAtt}},
      // An SDK error is logged and the app goes on: a user never stays on the first scene.
      {"update fails", Failing(S::Required, 0, "no network"), {"OV_ERROR: <GDPR> no network", kAtt}},
      {"load fails", Failing(S::Required, 1, "form broken"), {"OV_ERROR: <GDPR> form broken", kAtt}},
      {"show fails",
       Failing(S::Required, 2, "cannot present"),
       {"OV_LOG: <GDPR> ContentStatus: Required", "OV_LOG: <GDPR> Consent status required",
        "OV_LOG: <GDPR> Showing consent form", "OV_ERROR: <GDPR> cannot present", kAtt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so engine, log and counter must not carry anything over from
    // the case before.
    StartOver();
    mainLoads = 0;
    Launch(c.script);
    // The answers take several frames to arrive. The frames left after the main scene is reached
    // would also bring a second load to light.
    Frames(20);
    EXPECT_EQ(FlowLines(), c.lines);
    EXPECT_EQ(mainLoads, 1);
    ASSERT_NE(engine::Engine::Get().activeScene(), nullptr);
    EXPECT_EQ(engine::Engine::Get().activeScene()->name(), "main");
  }
}

TEST_F(StartupTest, AnswersComeOnLaterFramesAndTheFormReturnsWhileStillRequired) {
  // The answer leaves the status at Required, so the flow can never finish and has to go round
  // again.
  sdk::ConsentScript script = Script(sdk::ConsentStatus::Required, true, sdk::ConsentStatus::Required);
  Launch(script);
  Frames(1);  // Start sends the request; nothing has answered yet
  EXPECT_TRUE(FlowLines().empty());
  Frames(30);
  size_t shown = 0;
  // Each matching line adds 1, as the comparison yields a bool.
  for (const auto& l : FlowLines()) shown += l == "OV_LOG: <GDPR> Consent status required";
  EXPECT_GE(shown, 3u);  // an answer that leaves it required brings the form back
  EXPECT_EQ(mainLoads, 0);
  EXPECT_EQ(engine::Engine::Get().activeScene()->name(), "first");
}

TEST_F(StartupTest, TheRequestAsksAsInTheEuropeanAreaForOneTestDevice) {
  Launch(Script(sdk::ConsentStatus::Obtained));
  Frames(1);
  const auto& request = sdk::ConsentInformation::Get().lastRequest();
  // Stops the test here when no request was sent, as the lines below read through the optional.
  ASSERT_TRUE(request.has_value());
  EXPECT_FALSE(request->tagForUnderAgeOfConsent);
  EXPECT_EQ(request->consentDebugSettings.debugGeography, sdk::DebugGeography::EEA);
  ASSERT_EQ(request->consentDebugSettings.testDeviceHashedIds.size(), 1u);
  const std::string& id = request->consentDebugSettings.testDeviceHashedIds[0];
  // The id must be 32 upper-case hex digits; npos means that no other character was found, and a
  // lower-case letter would fail.
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
}

TEST_F(StartupTest, TheNamePlateFollowsTheScreensShapeOncePerChange) {
  engine::Engine& eng = engine::Engine::Get();
  Launch(Script(sdk::ConsentStatus::Required, true, sdk::ConsentStatus::Required));  // stays on the first scene
  // Visits the whole scene for the name. A name that is not there reads as inactive.
  auto active = [&](const char* name) {
    engine::GameObject* found = nullptr;
    eng.activeScene()->ForEach([&](engine::GameObject& o) {
      if (o.name == name) found = &o;
    });
    return found && found->activeSelf();
  };
  engine::Input::current().screenSize = {1280, 720};
  Frames(1);
  EXPECT_TRUE(active("LandscapeLayout"));
  EXPECT_FALSE(active("PortraitLayout"));

  // With the shape unchanged the switcher does nothing: a layout turned on by hand stays.
  eng.activeScene()->ForEach([](engine::GameObject& o) {
    // The screen is still 1280 x 720, so a switcher that set the layouts every frame would turn
    // this one off again within the next two frames.
    if (o.name == "PortraitLayout") o.SetActive(true);
  });
  Frames(2);
  EXPECT_TRUE(active("PortraitLayout"));

  // The portrait layout is already on by hand, so it is the landscape one going off that proves
  // the switch.
  engine::Input::current().screenSize = {720, 1280};
  Frames(1);
  EXPECT_TRUE(active("PortraitLayout"));
  EXPECT_FALSE(active("LandscapeLayout"));
  // Coming from 720 x 1280 this is no change of shape, so both layouts must stay as they are.
  engine::Input::current().screenSize = {900, 900};  // square counts as portrait
  Frames(1);
  EXPECT_TRUE(active("PortraitLayout"));
  EXPECT_FALSE(active("LandscapeLayout"));
}

}  // namespace
