// The record button from press to file: the log lines, the picture, the permission
// request, the cut to what the microphone delivered up to the stop press, the full 300-second take, a microphone
// that cannot open, and a take that is running when the app closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/RecordingFixture.h"
#include "platform/audio/WavFile.h"
#include "platform/core/SaveThread.h"
#include "recording/MicrophoneNotice.h"
#include "recording/RecordingPanel.h"

namespace recording_test {
namespace {

class RecorderFlowTest : public RecordingFixture {
 protected:
  std::string Sprite() { return Get<engine::Image>("RecordButton")->sprite.name; }
  std::string TakeName() {
    return "recording-" + std::to_string(engine::Device::current().NowUnixMs()) + ".wav";
  }
};

TEST_F(RecorderFlowTest, TwoPressesRecordAndSaveTheTakeCutToThePosition) {
  Load();
  EXPECT_EQ(Sprite(), "recordingOff");
  size_t from = log.size();
  Press("RecordButton");
  EXPECT_EQ(LinesSince(from), (std::vector<std::string>{"OV_LOG: <AudioRecorder> Recording ON",
                                                        "OV_LOG: <AudioRecorder> Min: 0:: Max: 0",
                                                        "OV_LOG: <AudioRecorder> user provided microphone permission"}));
  EXPECT_EQ(Sprite(), "recordingOn");
  EXPECT_TRUE(recorder()->isRecordingOn);
  EXPECT_EQ(mic->rate, 44100);
  auto* voice = Get<engine::AudioSource>("RecordButton");
  ASSERT_TRUE(voice->clip());
  EXPECT_EQ(voice->clip()->frames(), 300 * 44100);

  for (int i = 0; i < 10; ++i) {
    mic->Speak(735, [](size_t n) { return (n % 2) ? 0.5f : -0.5f; });
    Frame();
  }
  // Delivered after the last frame's copy, before the stop press: still part of the take.
  mic->Speak(100, [](size_t) { return 0.75f; });
  const std::string name = TakeName();
  from = log.size();
  Press("RecordButton");
  EXPECT_EQ(LinesSince(from), (std::vector<std::string>{"OV_LOG: <AudioRecorder> Recording OFF",
                                                        "OV_LOG: <Utils> Wav file path: " + (dir / name).string()}));
  EXPECT_EQ(Sprite(), "recordingOff");
  EXPECT_FALSE(recorder()->isRecordingOn);
  EXPECT_FALSE(microphone().AnyRecording());
  ASSERT_TRUE(voice->clip());
  EXPECT_EQ(voice->clip()->frames(), 7450);
  EXPECT_EQ(voice->clip()->data()[7449], 0.75f);
  EXPECT_FALSE(voice->IsPlaying());  // the recorder never plays its take

  EXPECT_EQ(Files(), std::vector<std::string>{name});
  auto loaded = engine::LoadWav((dir / name).string(), name);
  ASSERT_TRUE(loaded.clip) << loaded.error;
  EXPECT_EQ(loaded.clip->frames(), 7450);
  EXPECT_EQ(loaded.clip->frequency(), 44100);
  EXPECT_NEAR(loaded.clip->data()[1], 16383 / 32768.0, 1e-4);
}

TEST_F(RecorderFlowTest, RateIsTheMaximumOfTheCapabilities) {
  microphone().minFrequency = 8000;
  microphone().maxFrequency = 48000;
  Load();
  size_t from = log.size();
  Press("RecordButton");
  EXPECT_EQ(LinesSince(from)[1], "OV_LOG: <AudioRecorder> Min: 8000:: Max: 48000");
  EXPECT_EQ(mic->rate, 48000);
  EXPECT_EQ(Get<engine::AudioSource>("RecordButton")->clip()->frequency(), 48000);
}

struct AskCase {
  engine::MicPermission permission;
  std::string answer;
  bool secondPressRecords;
};

TEST_F(RecorderFlowTest, MissingPermissionIsOnlyRequestedAndTheNextPressStarts) {
  const AskCase cases[] = {
      {engine::MicPermission::GrantOnAsk, "OV_LOG: <AudioRecorder> Microphone found", true},
      {engine::MicPermission::DenyOnAsk, "OV_LOG: <AudioRecorder> Microphone not found", false},
      {engine::MicPermission::Denied, "OV_LOG: <AudioRecorder> Microphone not found", false},
  };
  for (const auto& c : cases) {
    StartOver();
    microphone().permission = c.permission;
    Load();
    size_t from = log.size();
    Press("RecordButton");
    EXPECT_EQ(LinesSince(from), (std::vector<std::string>{"OV_LOG: <AudioRecorder> Recording ON",
                                                          "OV_LOG: <AudioRecorder> Min: 0:: Max: 0"}));
    EXPECT_FALSE(recorder()->isRecordingOn);
    EXPECT_EQ(Sprite(), "recordingOff");
    EXPECT_EQ(microphone().permissionRequests, 1);
    EXPECT_EQ(mic->starts, 0);
    Frame();
    EXPECT_EQ(LinesSince(from).back(), c.answer);
    EXPECT_EQ(Count(c.answer), 1u);

    from = log.size();
    Press("RecordButton");
    EXPECT_EQ(recorder()->isRecordingOn, c.secondPressRecords);
    EXPECT_EQ(mic->starts, c.secondPressRecords ? 1 : 0);
    EXPECT_EQ(microphone().permissionRequests, c.secondPressRecords ? 1 : 2);
  }
}

TEST_F(RecorderFlowTest, FullLengthTakeKeepsAllThreeHundredSeconds) {
  microphone().minFrequency = 8000;
  microphone().maxFrequency = 8000;
  Load();
  Press("RecordButton");
  // 300 s and a little more: the microphone stops by itself at the clip's end.
  for (int i = 0; i < 305 * 4; ++i) {
    mic->Speak(2000, [](size_t n) { return n < 300u * 8000 ? 0.25f : 0.9f; });
    Frame();
  }
  EXPECT_FALSE(microphone().AnyRecording());
  EXPECT_TRUE(recorder()->isRecordingOn);
  const std::string name = TakeName();
  Press("RecordButton");
  ASSERT_TRUE(fs::exists(dir / name));
  EXPECT_EQ(fs::file_size(dir / name), 44u + 2u * 300 * 8000);
  auto loaded = engine::LoadWav((dir / name).string(), name);
  ASSERT_TRUE(loaded.clip);
  EXPECT_EQ(loaded.clip->frames(), 300 * 8000);
  EXPECT_NEAR(loaded.clip->data()[300 * 8000 - 1], 0.25, 1e-3);
}

TEST_F(RecorderFlowTest, MicrophoneThatCannotOpenLeavesTheRecorderIdleAndSaysSo) {
  mic->failToOpen = true;
  Load();
  size_t from = log.size();
  Press("RecordButton");
  EXPECT_FALSE(recorder()->isRecordingOn);
  EXPECT_EQ(Sprite(), "recordingOff");
  auto lines = LinesSince(from);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "OV_ERROR: <AudioRecorder> The microphone is off (cannot open 'Microphone': device unplugged); "
                          "nothing is recorded");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("ERROR") != l.npos; }), 1);
  ASSERT_NE(recorder()->notice, nullptr);
  EXPECT_TRUE(recorder()->notice->shown());
  // The next press is a new attempt, not a stop: nothing is saved.
  from = log.size();
  Press("RecordButton");
  lines = LinesSince(from);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "OV_LOG: <AudioRecorder> Recording OFF"), 0);
  EXPECT_TRUE(Files().empty());
  // And the recorder is idle and usable.
  mic->failToOpen = false;
  Press("RecordButton");
  EXPECT_TRUE(microphone().AnyRecording());
  EXPECT_EQ(Sprite(), "recordingOn");
}

TEST_F(RecorderFlowTest, FailedSaveLeavesTheRecorderIdleAndUsable) {
  Load();
  Press("RecordButton");
  mic->Speak(4410);
  Frame();
  // The data directory turns into a file: the save cannot succeed.
  fs::remove_all(dir);
  WriteText(dir, "not a directory");
  size_t from = log.size();
  Press("RecordButton");
  auto lines = LinesSince(from);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].rfind("OV_ERROR: <AudioRecorder> Saving the recording failed: ", 0), 0u) << lines[2];
  EXPECT_FALSE(recorder()->isRecordingOn);
  EXPECT_EQ(Sprite(), "recordingOff");

  fs::remove(dir);
  fs::create_directories(dir);
  Press("RecordButton");
  mic->Speak(441);
  Frame();
  const std::string name = TakeName();
  Press("RecordButton");
  EXPECT_EQ(Files(), std::vector<std::string>{name});
}

TEST_F(RecorderFlowTest, ClosingTheAppSavesARunningTake) {
  Load();
  Press("RecordButton");
  mic->Speak(2205);
  Frame();
  const std::string name = TakeName();
  size_t from = log.size();
  engine::Engine::Get().UnloadScene();
  EXPECT_EQ(LinesSince(from), (std::vector<std::string>{"OV_LOG: <AudioRecorder> Recording OFF",
                                                        "OV_LOG: <Utils> Wav file path: " + (dir / name).string()}));
  EXPECT_FALSE(microphone().AnyRecording());
  EXPECT_EQ(Files(), std::vector<std::string>{name});
  EXPECT_EQ(fs::file_size(dir / name), 44u + 2u * 2205);
}

// On a phone the app is ended in the background without a word: a take still running
// there kept the microphone on and was lost with the kill.
TEST_F(RecorderFlowTest, GoingToTheBackgroundSavesARunningTakeAndStopsTheMicrophone) {
  const struct {
    const char* what;
    bool recording;  // a take runs when the app goes to the background
  } cases[] = {{"take running", true}, {"idle", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    Load();
    engine::Device& device = engine::Device::current();
    if (c.recording) Press("RecordButton");
    mic->Speak(2205);
    Frame();
    const std::string name = TakeName();
    size_t from = log.size();
    device.SetBackground(true);
    EXPECT_FALSE(microphone().AnyRecording());
    EXPECT_FALSE(recorder()->isRecordingOn);
    EXPECT_EQ(Sprite(), "recordingOff");
    if (c.recording) {
      EXPECT_EQ(LinesSince(from), (std::vector<std::string>{"OV_LOG: <AudioRecorder> Recording OFF",
                                                            "OV_LOG: <Utils> Wav file path: " + (dir / name).string()}));
      EXPECT_EQ(Files(), std::vector<std::string>{name});
      EXPECT_EQ(fs::file_size(dir / name), 44u + 2u * 2205);
    } else {
      EXPECT_TRUE(LinesSince(from).empty());
      EXPECT_TRUE(Files().empty());
    }

    // Back in front: idle, button off, and the next press starts a new take.
    device.SetBackground(false);
    Frame();
    EXPECT_FALSE(recorder()->isRecordingOn);
    EXPECT_EQ(Sprite(), "recordingOff");
    Press("RecordButton");
    EXPECT_TRUE(microphone().AnyRecording());
    EXPECT_EQ(Sprite(), "recordingOn");
    Press("RecordButton");
    EXPECT_EQ(Files().size(), c.recording ? 2u : 1u);
  }
  // A recorder that has gone no longer hears the device.
  engine::Engine::Get().UnloadScene();
  engine::Device::current().SetBackground(true);
  engine::Device::current().SetBackground(false);
}

// What interrupted saves leave (hidden ".part" files of takes) goes at start-up, with one
// line; anything else of a similar name, and any link, stays.
TEST_F(RecorderFlowTest, StartUpRemovesTheTemporaryFilesOfInterruptedSaves) {
  const fs::path outside = dir.parent_path() / (dir.filename().string() + "-outside");
  WriteText(outside, "other data");
  const std::string removed[] = {
      ".recording-1767225600000.wav.part",
      ".recording-1767225600001.wav.0123456789abcdef.part",
      fs::path(OV::AudioRecorder::TemporaryPath(dir.string(), "recording-42.wav")).filename().string(),
  };
  const std::string kept[] = {
      ".e.wav.part",                                // not a take's name
      ".recording-x.wav.part",                      // no time in it
      ".recording-1.wav.0123.part",                 // not the random part
      ".recording-1.wav.0123456789ABCDEF.part",     // nor this
      "recording-1767225600000.wav",                // a finished take
      "recording-1767225600000.wav.part",           // not hidden
  };
  for (const auto& name : removed) WriteText(dir / name, "half a take");
  for (const auto& name : kept) WriteText(dir / name, "x");
  fs::create_symlink(outside, dir / ".recording-2.wav.part");
  fs::create_directory(dir / ".recording-3.wav.part");
  Load();
  EXPECT_EQ(Count("OV_LOG: <AudioRecorder> Removed 3 unfinished recording files left by an interrupted save"), 1u);
  for (const auto& name : removed) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_TRUE(fs::is_symlink(dir / ".recording-2.wav.part"));
  EXPECT_TRUE(fs::is_directory(dir / ".recording-3.wav.part"));
  EXPECT_EQ(ReadBytes(outside).size(), 10u);
  fs::remove(outside);

  // Nothing left over: no line.
  StartOver();
  Load();
  for (const auto& line : log) EXPECT_EQ(line.find("unfinished"), std::string::npos) << line;
}

// On the desktop the stop press hands the take to the save thread: the frame goes on,
// the take is listed once it is on disk, and quitting with a save under way waits for
// it (with a line) instead of dropping it.
TEST_F(RecorderFlowTest, ATakeSavedOnTheSaveThreadIsListedOnceOnDiskAndQuittingWaitsForIt) {
  engine::SaveThread::current().background = true;
  Load();
  for (bool quitAtOnce : {false, true}) {
    SCOPED_TRACE(quitAtOnce ? "quitting right after the stop press" : "frames go on");
    Press("RecordButton");
    for (int i = 0; i < 30; ++i) {
      mic->Speak(735, [](size_t n) { return (n % 2) ? 0.5f : -0.5f; });
      Frame();
    }
    const std::string name = TakeName();
    Press("RecordButton");
    if (quitAtOnce) {
      const size_t from = log.size();
      engine::Engine::Get().UnloadScene();
      EXPECT_EQ(Count("OV_LOG: <AudioRecorder> Waiting for the take to be saved before quitting"), 1u);
      EXPECT_EQ(LinesSince(from).size(), 1u);
    } else {
      engine::SaveThread::current().Finish();
      Frame();
      Get<OV::RecordingPanel>("RecordingsPanel")->ShowRecordingsPanel();
      const auto rows = Rows();
      EXPECT_NE(std::find(rows.begin(), rows.end(), name), rows.end()) << name;
    }
    auto loaded = engine::LoadWav((dir / name).string(), name);
    ASSERT_TRUE(loaded.clip) << loaded.error;
    EXPECT_EQ(loaded.clip->frames(), 30 * 735);
    Frame(5);
  }
  // Only takes: no temporary file is left.
  for (const auto& f : Files()) EXPECT_TRUE(f.ends_with(".wav")) << f;
}

// The list shows a take once its save is reported (which waits for the storage to hold
// it), not as soon as its file is there: opened meanwhile it leaves the take out, and
// it shows the take once the report comes, without being opened again.
TEST_F(RecorderFlowTest, AnOpenListShowsATakeOnceItsSaveIsReported) {
  engine::SaveThread::current().background = true;
  Load();
  Press("RecordButton");
  for (int i = 0; i < 10; ++i) {
    mic->Speak(735);
    Frame();
  }
  const std::string name = TakeName();
  Press("RecordButton");
  // The save thread holds the report until the next frame's start.
  while (!fs::exists(dir / name)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Get<OV::RecordingPanel>("RecordingsPanel")->ShowRecordingsPanel();
  const auto before = Rows();
  EXPECT_EQ(std::find(before.begin(), before.end(), name), before.end()) << name << " listed before its save was reported";
  engine::SaveThread::current().Finish();
  const auto after = Rows();
  EXPECT_NE(std::find(after.begin(), after.end(), name), after.end()) << name;
}

// Two instances on one folder: the second starts (and cleans up leftovers) while the
// first is still writing a long take. The file being written is locked and stays; its
// rename then goes through and the take is kept.
TEST_F(RecorderFlowTest, AnInstanceStartingWhileAnotherSavesLeavesThatSaveAlone) {
  auto clip = engine::AudioClip::Create("take", 48000, 1, 48000);
  auto stream = OV::AudioRecorder::CreateEmpty((dir / "recording-1767225500000.wav").string());
  OV::AudioRecorder::ConvertAndWrite(*stream, *clip);
  WriteText(dir / fs::path(OV::AudioRecorder::TemporaryPath(dir.string(), "recording-1.wav")).filename(), "died");
  Load();  // the other instance's recorder starts here
  EXPECT_EQ(Count("OV_LOG: <AudioRecorder> Removed 1 unfinished recording file left by an interrupted save"), 1u);
  OV::AudioRecorder::WriteHeader(*stream, *clip);
  const std::string saved = stream->Commit([&](int) { return (dir / "recording-1767225500000.wav").string(); }, 1);
  EXPECT_EQ(fs::file_size(saved), 44u + 2u * 48000);
  EXPECT_EQ(Files(), std::vector<std::string>{"recording-1767225500000.wav"});
}

TEST_F(RecorderFlowTest, ClosingWhileIdleWritesNothing) {
  Load();
  Press("RecordButton");
  Press("RecordButton");
  const auto before = Files();
  size_t from = log.size();
  engine::Engine::Get().UnloadScene();
  EXPECT_TRUE(LinesSince(from).empty());
  EXPECT_EQ(Files(), before);
}

}  // namespace
}  // namespace recording_test
