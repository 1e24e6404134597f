// The engine's microphone: the clip that fills once a frame, the end of a clip that does
// not loop, and permission answers.
#include <gtest/gtest.h>

#include "support/RecordingFixture.h"

namespace recording_test {
namespace {

class RecorderMicrophoneTest : public RecordingFixture {};

// The tests of this suite feed samples with mic->Speak and move them into the clip with Frame() or
// Drain(), so each check depends on which of these ran last.
TEST_F(RecorderMicrophoneTest, ClipFillsOncePerFrameAndPositionCountsFrames) {
  engine::Microphone& m = microphone();
  // An empty name selects the default device, here "Microphone". Two seconds at 8000 Hz make the
  // 16000 frames expected below, whatever is spoken later.
  auto clip = m.Start("", false, 2, 8000);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frames(), 16000);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_EQ(clip->name(), "Microphone");
  EXPECT_EQ(mic->rate, 8000);
  EXPECT_EQ(mic->device, "Microphone");
  EXPECT_TRUE(m.IsRecording("Microphone"));
  // The empty name and the default device's own name must answer for the same capture, while an
  // unknown name is simply not recording.
  EXPECT_TRUE(m.IsRecording(""));
  EXPECT_FALSE(m.IsRecording("Other"));

  mic->Speak(300, [](size_t i) { return static_cast<float>(i) / 1000; });
  EXPECT_EQ(m.GetPosition(""), 0);  // nothing copied until the frame ends
  Frame();
  EXPECT_EQ(m.GetPosition(""), 300);
  // Sample i holds i / 1000, so the last of 300 samples, at index 299, is 0.299. This shows that
  // the values arrive in order and not just their count.
  EXPECT_FLOAT_EQ(clip->data()[299], 0.299f);
  // Between frames, a drain copies at once what was delivered.
  mic->Speak(50);
  m.Drain();
  // 300 frames from the first copy and 50 from the drain. After End the position reads 0 again,
  // not 350.
  EXPECT_EQ(m.GetPosition(""), 350);
  m.End("");
  EXPECT_FALSE(m.AnyRecording());
  EXPECT_EQ(m.GetPosition(""), 0);
  EXPECT_EQ(mic->stops, 1);
}

TEST_F(RecorderMicrophoneTest, ClipThatDoesNotLoopEndsTheCaptureWhenFull) {
  engine::Microphone& m = microphone();
  auto clip = m.Start("", false, 1, 8000);
  ASSERT_TRUE(clip);
  // Three deliveries of 3000 make 9000 samples for 8000 frames. The third copy fills the last 2000
  // frames and reaches the end, which stops the device without a call to End.
  for (int i = 0; i < 3; ++i) {
    mic->Speak(3000, [](size_t) { return 0.5f; });
    Frame();
  }
  EXPECT_FALSE(m.IsRecording(""));
  EXPECT_EQ(mic->stops, 1);
  EXPECT_EQ(clip->data()[7999], 0.5f);
}

TEST_F(RecorderMicrophoneTest, LoopingClipWrapsItsPosition) {
  engine::Microphone& m = microphone();
  auto clip = m.Start("", true, 1, 8000);
  ASSERT_TRUE(clip);
  for (int i = 0; i < 3; ++i) {
    // The index handed to the generator runs on across deliveries, so each sample's value is its
    // place in the whole capture.
    mic->Speak(3000, [](size_t n) { return static_cast<float>(n); });
    Frame();
  }
  EXPECT_TRUE(m.IsRecording(""));
  // 9000 samples delivered less 8000 frames gives 1000. Sample 8000 has overwritten frame 0, hence
  // the value checked next.
  EXPECT_EQ(m.GetPosition(""), 1000);
  EXPECT_EQ(clip->data()[0], 8000.0f);
}

struct StartCase {
  const char* what;
  std::string device;
  int length, rate;
  engine::MicPermission permission;
  bool failToOpen;
};

TEST_F(RecorderMicrophoneTest, StartRefusesWithOneEngineErrorAndNoClip) {
  // Each row spoils one condition and keeps the others valid. The absurd rate asks for 5 x
  // 2000000000 = 10000000000 frames, more than a 32-bit int holds. GrantOnAsk is refused too,
  // since Start does not ask by itself.
  const StartCase cases[] = {
      {"no permission", "", 5, 8000, engine::MicPermission::Denied, false},
      {"permission only on asking", "", 5, 8000, engine::MicPermission::GrantOnAsk, false},
      {"unknown device", "Headset", 5, 8000, engine::MicPermission::Granted, false},
      {"no length", "", 0, 8000, engine::MicPermission::Granted, false},
      {"no rate", "", 5, 0, engine::MicPermission::Granted, false},
      {"absurd rate", "", 5, 2000000000, engine::MicPermission::Granted, false},
      {"device fails to open", "", 5, 8000, engine::MicPermission::Granted, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All rows run on one microphone, so both switches are set on every pass to keep a row from
    // inheriting the previous one's state.
    microphone().permission = c.permission;
    mic->failToOpen = c.failToOpen;
    size_t before = log.size();
    EXPECT_EQ(microphone().Start(c.device, false, c.length, c.rate), nullptr);
    auto lines = LinesSince(before);
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 matches only at the start of the line, so the prefix is fixed and the
    // reason after it is left open.
    EXPECT_EQ(lines[0].rfind("ENGINE_ERROR: <Microphone> Start: ", 0), 0u) << lines[0];
    EXPECT_FALSE(microphone().AnyRecording());
  }
}

struct PermissionCase {
  engine::MicPermission before, after;
};

TEST_F(RecorderMicrophoneTest, PermissionIsAnsweredAfterTheFrameOfTheRequest) {
  const PermissionCase cases[] = {
      {engine::MicPermission::GrantOnAsk, engine::MicPermission::Granted},
      {engine::MicPermission::DenyOnAsk, engine::MicPermission::Denied},
      {engine::MicPermission::Denied, engine::MicPermission::Denied},
      {engine::MicPermission::Granted, engine::MicPermission::Granted},
  };
  for (const auto& c : cases) {
    microphone().permission = c.before;
    // The counter keeps running over the rows, so the check compares with its value before the
    // request.
    const int requests = microphone().permissionRequests;
    microphone().RequestPermission();
    EXPECT_TRUE(microphone().permissionPending());
    // The request changes nothing by itself, and it is pending even where permission is already
    // granted or denied. The answer comes with the frame.
    EXPECT_EQ(microphone().permission, c.before);
    Frame();
    EXPECT_FALSE(microphone().permissionPending());
    EXPECT_EQ(microphone().permission, c.after);
    EXPECT_EQ(microphone().permissionRequests, requests + 1);
  }
}

// A platform that asks the user itself (a browser): the request stays pending over
// frames until the user answers, and the answer is the permission.
class AskingMicrophone : public FakeMicrophone {
 public:
  bool AsksUser() const override { return true; }
  void AskPermission() override { ++asked; }
  std::optional<bool> PermissionAnswer() override { return answer; }
  int asked = 0;
  // Empty means the user has not decided yet, which differs from false, a refusal that ends the
  // wait.
  std::optional<bool> answer;
};

TEST_F(RecorderMicrophoneTest, PermissionTheUserGivesIsWaitedForOverFrames) {
  for (const bool granted : {true, false}) {
    auto backend = std::make_unique<AskingMicrophone>();
    // The microphone takes over ownership, so a plain pointer is kept to set the answer later.
    // Each pass installs a new backend and must fetch its own pointer.
    AskingMicrophone* asking = backend.get();
    microphone().SetBackend(std::move(backend));
    // Resets what the first pass granted, so that the second pass also starts without permission.
    microphone().permission = engine::MicPermission::Denied;
    microphone().RequestPermission();
    EXPECT_EQ(asking->asked, 1);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(microphone().permissionPending());
    EXPECT_FALSE(microphone().HasPermission());
    asking->answer = granted;
    Frame();
    EXPECT_FALSE(microphone().permissionPending());
    EXPECT_EQ(microphone().HasPermission(), granted);
  }
}

TEST_F(RecorderMicrophoneTest, CapsAreTheDefaultDevicesOnly) {
  microphone().devices = {"Built-in", "Headset"};
  microphone().minFrequency = 8000;
  microphone().maxFrequency = 48000;
  // Values no device reports, so the checks show that the call writes both outputs.
  int lo = -1, hi = -1;
  microphone().GetDeviceCaps("", &lo, &hi);
  EXPECT_EQ(lo, 8000);
  EXPECT_EQ(hi, 48000);
  microphone().GetDeviceCaps("Built-in", &lo, &hi);
  EXPECT_EQ(hi, 48000);
  // The first entry of the list is the default device and gets the limits set above. Another
  // device of the list gets 0 for both.
  microphone().GetDeviceCaps("Headset", &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
}

}  // namespace
}  // namespace recording_test
