// The mute notice: the platform's "true"/"false" messages, the notice held back while a
// take runs, the device names logged on the way, and a message that is no boolean.
#include <gtest/gtest.h>

#include "support/RecordingFixture.h"
#include "recording/MuteSwitchDetector.h"
#include "recording/MuteSwitchPanelController.h"
#include "recording/MuteSwitchText.h"

namespace recording_test {
namespace {

class MuteSwitchTest : public RecordingFixture {
 protected:
  std::string Animation() { return Get<engine::Animator>("MutePanel")->lastState(); }
  // The platform's message, delivered in the next frame as the engine would.
  void Send(const std::string& text) {
    // ASSERT_NE returns from this helper only, not from the calling test, and needs a function
    // that returns void.
    auto* detector = Get<OV::MuteSwitchDetector>("MuteSwitchDetector");
    ASSERT_NE(detector, nullptr);
    engine::Engine::Get().Post([detector, text] {
      // The name given to Guard appears in the ENGINE_ERROR line when the text cannot be parsed,
      // so the expected log text further down depends on it.
      engine::Engine::Guard("MuteSwitchDetector.OnMuteStateChanged", [&] { detector->OnMuteStateChanged(text); });
    });
    Frame();
  }
  // Finds the label by its MuteSwitchText component among the panel's direct children, and also
  // when its object is inactive. Returns null if there is none.
  engine::Text* StateLabel() {
    engine::GameObject* mute = Find("MutePanel");
    for (const auto& c : mute->children())
      if (c->GetComponent<OV::MuteSwitchText>()) return c->GetComponent<engine::Text>();
    return nullptr;
  }
};

struct MessageCase {
  std::string text;
  bool recording;
  std::string animation;  // after the message, from a hidden notice
};

TEST_F(MuteSwitchTest, MessagesShowOrHideTheNoticeUnlessATakeRuns) {
  const MessageCase cases[] = {
      {"true", false, "MutePanelShow"},  {"TRUE", false, "MutePanelShow"}, {" True ", false, "MutePanelShow"},
      {"false", false, "MutePanelHide"}, {"False", false, "MutePanelHide"}, {"true", true, "MutePanelHide"},
      {"false", true, "MutePanelHide"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + (c.recording ? " during a take" : ""));
    // Each row starts from a fresh scene, so no take or notice carries over from the row before.
    StartOver();
    Load();
    // Gives the animator a known state. A dropped message leaves it alone, so "true" during a take
    // must still read MutePanelHide.
    Get<engine::Animator>("MutePanel")->Play("MutePanelHide");
    if (c.recording) Press("RecordButton");
    // Makes sure the button press really started a take, since the expected animation depends on
    // it.
    ASSERT_EQ(microphone().AnyRecording(), c.recording);
    Send(c.text);
    EXPECT_EQ(Animation(), c.animation);
  }
}

TEST_F(MuteSwitchTest, TrueDuringATakeIsDroppedAndNotReplayedAfterIt) {
  Load();
  Press("RecordButton");
  Send("true");
  // Empty because no animation has been played since loading: the message neither showed nor hid
  // the notice.
  EXPECT_EQ(Animation(), "");
  Press("RecordButton");
  // Gives a notice that was merely postponed three frames to appear.
  Frame(3);
  EXPECT_EQ(Animation(), "");
  Send("true");
  EXPECT_EQ(Animation(), "MutePanelShow");
  // Only showing is held back by a take. The notice is visible here, so the change to
  // MutePanelHide proves that "false" gets through while recording.
  Press("RecordButton");
  Send("false");
  EXPECT_EQ(Animation(), "MutePanelHide");
}

TEST_F(MuteSwitchTest, DeviceNamesAreLoggedUpToTheFirstRecordingOne) {
  microphone().devices = {"Built-in", "Headset", "USB"};
  Load();
  Press("RecordButton");  // records the default device, "Built-in"
  size_t from = log.size();
  Send("true");
  // The search logs each name before it goes on and ends at the first device that records, so
  // "Headset" and "USB" are not reached.
  EXPECT_EQ(LinesSince(from), std::vector<std::string>{"OV_LOG: <MuteSwitchPanelController> Built-in"});
  Press("RecordButton");
  from = log.size();
  Send("true");
  auto lines = LinesSince(from);
  // With no take running, no device ends the search and all three names are logged in list order.
  EXPECT_EQ(lines, (std::vector<std::string>{"OV_LOG: <MuteSwitchPanelController> Built-in",
                                             "OV_LOG: <MuteSwitchPanelController> Headset",
                                             "OV_LOG: <MuteSwitchPanelController> USB"}));
  from = log.size();
  Send("false");
  EXPECT_TRUE(LinesSince(from).empty());  // hiding asks nothing of the microphone
}

TEST_F(MuteSwitchTest, NoDevicesMeansNotRecordingAndNothingLogged) {
  microphone().devices.clear();
  Load();
  size_t from = log.size();
  Send("true");
  EXPECT_TRUE(LinesSince(from).empty());
  // An empty list counts as not recording, so the notice is shown as usual.
  EXPECT_EQ(Animation(), "MutePanelShow");
}

TEST_F(MuteSwitchTest, TextThatIsNoBooleanIsAnEngineErrorAndRaisesNothing) {
  Load();
  int raised = 0;
  Get<OV::MuteSwitchDetector>("MuteSwitchDetector")->onMuteSwitchChanged->AddListener([&](bool) { ++raised; });
  // Spaces around the word are accepted elsewhere in this suite, but one inside it is not, and
  // neither are numbers or an empty text.
  for (const std::string text : {"yes", "1", "", "truefalse", "t rue"}) {
    size_t from = log.size();
    Send(text);
    auto lines = LinesSince(from);
    ASSERT_EQ(lines.size(), 1u) << text;
    EXPECT_EQ(lines[0], "ENGINE_ERROR: <MuteSwitchDetector.OnMuteStateChanged> String '" + text +
                            "' was not recognized as a valid Boolean.");
  }
  // Parsing fails before the event is raised, so neither the panel nor the label reacts and the
  // label keeps its text from the scene.
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(Animation(), "");
  EXPECT_EQ(StateLabel()->text, "Mute switch on: ");
}

TEST_F(MuteSwitchTest, StateLabelHidesItselfAndShowsTheStateAfterItsText) {
  Load();
  engine::Text* label = StateLabel();
  ASSERT_NE(label, nullptr);
  // The label's object is inactive, yet its text must go on following the messages below.
  EXPECT_FALSE(label->gameObject()->activeSelf());
  Send("TRUE");
  // The state is written from the parsed value, so "TRUE" reads True. The next message replaces it
  // instead of adding to it: False, not TrueFalse.
  EXPECT_EQ(label->text, "Mute switch on: True");
  Send("false");
  EXPECT_EQ(label->text, "Mute switch on: False");
}

TEST_F(MuteSwitchTest, DetectorWithoutAnEventFromTheSceneGetsAnEmptyOne) {
  // A scene with the detector alone, so nothing assigns its event or listens to it.
  engine::Engine::Get().RegisterScene("bare", [](engine::Scene& s) {
    s.CreateObject("MuteSwitchDetector")->AddComponent<OV::MuteSwitchDetector>();
  });
  engine::Engine::Get().LoadScene("bare");
  Frame();
  auto* detector = Get<OV::MuteSwitchDetector>("MuteSwitchDetector");
  ASSERT_TRUE(detector->onMuteSwitchChanged);
  // Called directly, without Guard, so that an exception would reach the test.
  EXPECT_NO_THROW(detector->OnMuteStateChanged("true"));
}

}  // namespace
}  // namespace recording_test
