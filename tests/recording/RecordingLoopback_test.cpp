// Takes recorded by the headless app through its simulated microphone: the loopback hears
// a held key (its fundamental is in the take, at whatever rate the take has), a looped file
// source is resampled to the take's rate, and silence is silence.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/RecordingFixture.h"
#include "platform/audio/WavFile.h"
#include "support/HeadlessRun.h"

namespace recording_test {
namespace {

using test_support::PeakFrequency;
using test_support::RunSonaris;

double Cents(double f, double reference) { return 1200 * std::log2(f / reference); }

struct HeadlessTake {
  std::shared_ptr<engine::AudioClip> take;
  std::string error;
};

// Records from frame 4 to the stop press of frame 4 + held + 4 with `setup` in force,
// with C4 held from frame 6 for `held` frames, and returns the one take it saved.
HeadlessTake RecordHeadless(const std::string& name, const std::string& setup, int held) {
  fs::path dir = FreshDir("RecorderLoopbackTest." + name);
  {
    std::ofstream s(dir / "take.scenario");
    s << setup << "clock 1767225600000\nstart\nframes 3\npress RecordButton\nframes 2\ntouch 1 down C4\nframes "
      << held << "\ntouch 1 up\nframes 2\npress RecordButton\nframes 2\n";
  }
  HeadlessTake run;
  int rc = RunSonaris({"--headless", (dir / "take.scenario").string(), "--data-dir", (dir / "data").string()});
  if (rc != 0) {
    run.error = "sonaris exited with " + std::to_string(rc);
    return run;
  }
  std::vector<fs::path> takes;
  for (const auto& e : fs::directory_iterator(dir / "data"))
    if (e.path().extension() == ".wav") takes.push_back(e.path());
  if (takes.size() != 1) {
    run.error = std::to_string(takes.size()) + " takes saved";
    return run;
  }
  auto loaded = engine::LoadWav(takes[0].string(), "take");
  run.take = loaded.clip;
  run.error = loaded.error;
  return run;
}

struct LoopbackCase {
  std::string caps;
  int rate;
};

TEST(RecorderLoopbackTest, TakeOfAHeldKeyCarriesItsFundamentalAtEveryRate) {
  const LoopbackCase cases[] = {{"", 44100}, {"mic-caps 8000 48000\n", 48000}, {"mic-caps 8000 16000\n", 16000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    HeadlessTake run = RecordHeadless("key" + std::to_string(c.rate), c.caps, 90);
    ASSERT_TRUE(run.take) << run.error;
    const engine::AudioClip& take = *run.take;
    EXPECT_EQ(take.frequency(), c.rate);
    EXPECT_EQ(take.channels(), 1);
    // The time between the two presses: 94 frames of 1/60 s.
    EXPECT_NEAR(take.frames(), 94.0 * c.rate / 60, 2.0);
    // Half a second into the hold.
    const int from = 3 * c.rate / 60 + c.rate / 2;
    float held = 0;
    for (int i = from; i < from + c.rate / 2; ++i) held = std::max(held, std::fabs(take.data()[i]));
    ASSERT_GT(held, 0.01f) << "the microphone did not hear the key (are the voices built?)";
    double f = PeakFrequency(take, from, c.rate / 2, 245, 280);
    EXPECT_NEAR(Cents(f, 261.6256), 0, 5.0) << f;
    // Before the key was touched the speakers were silent, and so was the microphone.
    float before = 0;
    for (int i = 0; i < c.rate / 60; ++i) before = std::max(before, std::fabs(take.data()[i]));
    EXPECT_LT(before, 1e-6f);
  }
}

TEST(RecorderLoopbackTest, FileSourceIsLoopedAndResampledToTheTakesRate) {
  fs::path dir = FreshDir("RecorderLoopbackTest.source");
  fs::path source = dir / "tone.wav";
  {
    // 0.3 s of a 440 Hz tone at 22050 Hz, stereo with the tone in the left channel only.
    engine::WavWriter w;
    ASSERT_TRUE(w.Open(source.string(), 2, 22050));
    std::vector<float> frames(2 * 6615);
    for (int i = 0; i < 6615; ++i) frames[2 * i] = 0.8f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / 22050));
    ASSERT_TRUE(w.Write(frames.data(), 6615));
    ASSERT_TRUE(w.Close());
  }
  HeadlessTake run = RecordHeadless("file", "mic-source " + source.string() + "\n", 120);
  ASSERT_TRUE(run.take) << run.error;
  const engine::AudioClip& take = *run.take;
  ASSERT_EQ(take.frequency(), 44100);
  ASSERT_GT(take.frames(), 88200);
  // Well past the first loop of the 0.3 s file; the mix-down halves the level.
  double f = PeakFrequency(take, 44100, 22050, 420, 460);
  EXPECT_NEAR(f, 440, 0.5);
  float peak = 0;
  for (int i = 44100; i < 66150; ++i) peak = std::max(peak, std::fabs(take.data()[i]));
  EXPECT_NEAR(peak, 0.4f, 0.02f);
}

TEST(RecorderLoopbackTest, SilenceSourceRecordsSilenceWhileAKeySounds) {
  // 64 and 123 frames between the presses (123: a 2.05 s take, whose last 1/60 s the
  // stop press must not cut).
  for (int held : {60, 119}) {
    SCOPED_TRACE(held);
    HeadlessTake run = RecordHeadless("silence" + std::to_string(held), "mic-source silence\n", held);
    ASSERT_TRUE(run.take) << run.error;
    EXPECT_NEAR(run.take->frames(), (held + 4) * 44100.0 / 60, 2.0);
    float peak = 0;
    for (int i = 0; i < run.take->frames(); ++i) peak = std::max(peak, std::fabs(run.take->data()[i]));
    EXPECT_EQ(peak, 0.0f);
  }
}

}  // namespace
}  // namespace recording_test
