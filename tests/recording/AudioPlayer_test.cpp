// Playing a take from its row (loaded on a later frame, replacing what played), a take
// that cannot be loaded, one cut short, files too large to be takes, and sharing a take
// at the end of the frame of the press.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "BuildSettings.h"
#include "support/RecordingFixture.h"
#include "recording/AudioPlayer.h"

namespace recording_test {
namespace {

class RecorderPlaybackTest : public RecordingFixture {
 protected:
  // A real take of `frames` frames written by the recorder.
  void Take(const std::string& name, int frames, float value = 0.5f) {
    auto clip = engine::AudioClip::Create("t", frames, 1, 44100);
    std::fill(clip->data(), clip->data() + frames, value);
    OV::AudioRecorder writer;
    ASSERT_TRUE(writer.Save(dir.string(), name, clip.get()));
  }
  engine::AudioSource* voice() { return Get<engine::AudioSource>("AudioPlayer"); }
  // A 48000 Hz mono 16-bit file whose header claims `dataBytes` and whose length holds
  // them, sparse (no disk space, no time to write).
  void SparseTake(const std::string& name, uint64_t dataBytes) {
    const auto header = engine::Pcm16WavHeader(1, 48000, static_cast<uint32_t>(dataBytes),
                                               static_cast<uint32_t>(36 + dataBytes));
    WriteText(dir / name, std::string(header.begin(), header.end()));
    fs::resize_file(dir / name, 44 + dataBytes);
  }
  // Presses play on the row and runs frames until the take plays or is refused; the lines
  // since the press.
  std::vector<std::string> PlayToTheEnd(const std::string& name) {
    size_t from = log.size();
    PressRow(name, 1);
    for (int i = 0; i < 20000; ++i) {
      Frame();
      const auto lines = LinesSince(from);
      if (!lines.empty() && (lines.back().find("Playing audio Clip") != std::string::npos ||
                             lines.back().find("Cannot play") != std::string::npos))
        return lines;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a long load runs on its own thread
    }
    return LinesSince(from);
  }
};

TEST_F(RecorderPlaybackTest, StartUpReportsTheVoice) {
  Load();
  EXPECT_EQ(Count("OV_LOG: <Utils> Is audio source null: False"), 1u);
  EXPECT_EQ(Get<OV::AudioPlayer>("AudioPlayer")->directory, dir.string() + "/");
}

TEST_F(RecorderPlaybackTest, PlayLoadsOnALaterFrameAndASecondRowReplacesTheFirst) {
  Take("first.wav", 4410);
  Take("second.wav", 8820);
  Load();
  size_t from = log.size();
  PressRow("first.wav", 1);
  EXPECT_EQ(LinesSince(from), std::vector<std::string>{"OV_LOG: <Utils> Starting subroutine"});
  EXPECT_FALSE(voice()->IsPlaying());
  Frame();
  EXPECT_EQ(LinesSince(from), (std::vector<std::string>{"OV_LOG: <Utils> Starting subroutine",
                                                        "OV_LOG: <Utils> Loaded audio Clip: first.wav",
                                                        "OV_LOG: <Utils> Playing audio Clip: first.wav (AudioClip)"}));
  ASSERT_TRUE(voice()->clip());
  EXPECT_EQ(voice()->clip()->name(), "first.wav");
  EXPECT_EQ(voice()->clip()->frames(), 4410);
  EXPECT_TRUE(voice()->IsPlaying());

  PressRow("second.wav", 1);
  EXPECT_EQ(voice()->clip()->name(), "first.wav");
  Frame();
  EXPECT_EQ(voice()->clip()->name(), "second.wav");
  EXPECT_EQ(voice()->clip()->frames(), 8820);
  EXPECT_TRUE(voice()->IsPlaying());

  // While a take plays its row's button is a stop button; the same take again after
  // that is read from the file again.
  auto previous = voice()->clip();
  PressRow("second.wav", 1);
  Frame();
  EXPECT_FALSE(voice()->IsPlaying());
  PressRow("second.wav", 1);
  Frame();
  EXPECT_NE(voice()->clip(), previous);
  EXPECT_TRUE(voice()->IsPlaying());
}

// A long take loads on its own thread and a short one is done the frame after its press,
// so a short take chosen after a long one finishes first. The take chosen last is the one
// that plays: the long one, loaded later, must not take its place.
TEST_F(RecorderPlaybackTest, TheTakeChosenLastPlaysWhicheverLoadEndsFirst) {
  SparseTake("long.wav", OV::AudioRecorder::kLongestTakeBytes);
  Take("short.wav", 4410);
  Load();
  const size_t from = log.size();
  PressRow("long.wav", 1);
  PressRow("short.wav", 1);
  bool longLoaded = false;
  for (int i = 0; i < 20000 && !longLoaded; ++i) {
    Frame();
    for (const auto& line : LinesSince(from)) longLoaded |= line == "OV_LOG: <Utils> Loaded audio Clip: long.wav";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(longLoaded);
  ASSERT_TRUE(voice()->clip());
  EXPECT_EQ(voice()->clip()->name(), "short.wav");
  EXPECT_TRUE(voice()->IsPlaying());
}

TEST_F(RecorderPlaybackTest, TakeThatCannotBeLoadedIsLoggedAndNotPlayed) {
  Take("good.wav", 4410);
  Take("gone.wav", 4410);
  WriteText(dir / "broken.wav", "RIFF-not-really-a-WAVE-file");
  Load();
  PressRow("good.wav", 1);
  Frame();
  ASSERT_TRUE(voice()->IsPlaying());
  fs::remove(dir / "gone.wav");
  for (const std::string name : {"gone.wav", "broken.wav"}) {
    SCOPED_TRACE(name);
    size_t from = log.size();
    PressRow(name, 1);
    Frame();
    auto lines = LinesSince(from);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "OV_LOG: <Utils> Loaded audio Clip: " + name);
    EXPECT_EQ(lines[2].rfind("OV_ERROR: <Utils> Cannot play " + name + ": ", 0), 0u) << lines[2];
    EXPECT_EQ(voice()->clip()->name(), "good.wav");
  }
}

// The usual shape of a take whose save was cut off: the data chunk claims more than the
// file holds. What is there plays, and a line says so.
TEST_F(RecorderPlaybackTest, TakeCutShortPlaysWhatItHolds) {
  Take("cut.wav", 4410, 0.25f);
  fs::resize_file(dir / "cut.wav", 44 + 2001);  // and half a sample
  Load();
  EXPECT_EQ(PlayToTheEnd("cut.wav"),
            (std::vector<std::string>{
                "OV_LOG: <Utils> Starting subroutine", "OV_LOG: <Utils> Loaded audio Clip: cut.wav",
                "OV_LOG: <Utils> Playing what is left of cut.wav: data chunk claims 8820 bytes but only 2001 remain "
                "(the file was cut short)",
                "OV_LOG: <Utils> Playing audio Clip: cut.wav (AudioClip)"}));
  ASSERT_TRUE(voice()->clip());
  EXPECT_EQ(voice()->clip()->frames(), 1000);
  EXPECT_NEAR(voice()->clip()->data()[999], 0.25f, 1e-4);
  EXPECT_TRUE(voice()->IsPlaying());
}

struct SizeCase {
  const char* name;
  uint64_t dataBytes;
  const char* refusal;  // null: it plays
};

// Nothing larger than the longest take the recorder makes (300 s, 48000 Hz, 16-bit mono)
// is read: a huge file costs a look at its size, not seconds and gigabytes.
TEST_F(RecorderPlaybackTest, FilesLargerThanTheLongestTakeAreRefusedBeforeReading) {
  constexpr uint64_t kLongest = OV::AudioRecorder::kLongestTakeBytes;
  static_assert(kLongest == 28800000);
  const SizeCase cases[] = {
      {"huge.wav", (uint64_t{1} << 31) - 44,
       "file of 2147483648 bytes is larger than the 28800000 bytes of sound allowed"},
      {"large.wav", uint64_t{64} << 20, "file of 67108908 bytes is larger than the 28800000 bytes of sound allowed"},
      // Within the room a file may have for metadata: its data chunk gives it away.
      {"over.wav", kLongest + 2, "data chunk of 28800002 bytes is more than the 28800000 allowed"},
      {"longest.wav", kLongest, nullptr},
  };
  for (const auto& c : cases) SparseTake(c.name, c.dataBytes);
  Load();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = PlayToTheEnd(c.name);
    ASSERT_EQ(lines.size(), 3u);
    if (c.refusal) {
      EXPECT_EQ(lines[2], "OV_ERROR: <Utils> Cannot play " + std::string(c.name) + ": " + c.refusal);
    } else {
      EXPECT_EQ(lines[2], "OV_LOG: <Utils> Playing audio Clip: longest.wav (AudioClip)");
      EXPECT_EQ(voice()->clip()->frames(), 300 * 48000);
    }
  }
}

TEST_F(RecorderPlaybackTest, LocationIsAFileUrlOfTheFullPath) {
  Load();
  auto request = Get<OV::AudioPlayer>("AudioPlayer")->GetAudioFromFile("file://" + dir.string() + "/", "x.wav");
  EXPECT_EQ(request->url(), "file://" + dir.string() + "/x.wav");
  EXPECT_EQ(request->url().rfind("file:///", 0), 0u);
  EXPECT_FALSE(request->isDone());  // never in the frame it was started
  Frame();
  EXPECT_TRUE(request->isDone());
  EXPECT_FALSE(request->clip());
}

TEST_F(RecorderPlaybackTest, ShareHandsTheTakeToTheShareSheetAtTheEndOfTheFrame) {
  Take("t.wav", 100);
  Load();
  engine::Device& device = engine::Device::current();
  size_t sharesSeenInFrame = 99;
  Get<OV::AudioPlayer>("AudioPlayer")->StartRoutine([](engine::Device& d, size_t& seen) -> engine::Routine {
    co_await engine::NextFrame{};
    seen = d.shares.size();  // a step inside the frame of the press, before its end
  }(device, sharesSeenInFrame));
  size_t from = log.size();
  PressRow("t.wav", 2);
  EXPECT_EQ(sharesSeenInFrame, 0u);
  EXPECT_EQ(LinesSince(from), std::vector<std::string>{"OV_LOG: <Utils> Sharing file: " + dir.string() + "/t.wav"});
  ASSERT_EQ(device.shares.size(), 1u);
  const engine::SharePayload& s = device.shares[0];
  EXPECT_EQ(s.subject, "Piano Sonaris - Recording File");
  EXPECT_EQ(s.text, "Piano Sonaris - Recording File");
  EXPECT_EQ(s.link, settings::kShareStoreLink);
  EXPECT_NE(s.link.find("/store/apps/details?id="), std::string::npos);
  EXPECT_EQ(s.file, dir.string() + "/t.wav");
}

}  // namespace
}  // namespace recording_test
