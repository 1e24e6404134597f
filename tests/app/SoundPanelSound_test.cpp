// The sound panel as a player hears it, measured from --audio-out (a minute of sound
// renders in a fraction of a second): a held key's deepest 50 ms dip and a 10-key
// chord's 100 ms swing over a minute, every reed bank about as loud as its neighbours,
// every transposed key in tune, volume and reverb that never click, and a take of the
// instrument that holds what the speakers got, sample by sample.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/AppData.h"
#include "platform/audio/WavFile.h"
#include "support/HeadlessRun.h"
#include "support/Spectrum.h"

namespace {
namespace fs = std::filesystem;
using namespace audio_test;

constexpr int kRate = 48000;
constexpr int kFrame = kRate / 60;
constexpr int kStart = 3;
constexpr size_t kLeft = 2;

fs::path Dir() { return fs::path(SONARIS_BINARY_DIR) / "tmp" / ("sound-panel-" + std::to_string(getpid())); }
struct RemoveDir : testing::Environment {
  void TearDown() override { fs::remove_all(Dir()); }
};
const auto* const kRemoveDir = testing::AddGlobalTestEnvironment(new RemoveDir);

size_t At(int frames) { return static_cast<size_t>(frames) * kFrame; }
size_t Ms(double ms) { return static_cast<size_t>(ms * kRate / 1000); }

// Runs `body` after `start` and kStart frames; the speakers' sound, or null.
std::shared_ptr<engine::AudioClip> Render(const std::string& name, const std::string& body) {
  return test_support::PlayScenario(Dir(), name,
                                    "clock 1767225600000\nstart\nframes " + std::to_string(kStart) + "\n" + body);
}

// The one take the run `name` saved, or null (with a failure).
std::shared_ptr<engine::AudioClip> OnlyTake(const std::string& name) {
  std::vector<fs::path> takes;
  for (const auto& e : fs::directory_iterator(Dir() / (name + "-data")))
    if (e.path().extension() == ".wav") takes.push_back(e.path());
  if (takes.size() != 1) {
    ADD_FAILURE() << name << " saved " << takes.size() << " takes, not one";
    return nullptr;
  }
  auto take = engine::LoadWav(takes[0].string(), "take");
  EXPECT_TRUE(take.clip) << take.error;
  return take.clip;
}

double Level(const engine::AudioClip& clip, size_t from, size_t to) { return LevelDb(clip.data() + 2 * from, to - from, kLeft); }

// The panel's words reach the next frame; a frame later everything is in place.
std::string Words(const std::string& words) { return words + "frames 2\n"; }

TEST(SoundPanelSound, AHeldKeyDipsAtMostEightTenthsOfADecibelIn50Ms) {
  // A minute: a voice's loop (about 4 s) repeats exactly, but the banks' loops are not
  // all of one length (the upper reed's is its own), so what they do together is seen
  // over the whole hold. The upper reed, a few cents sharp, beats against the middle
  // one on purpose (the tremolo of a harmonium's third reed): with it the level swells
  // and ebbs, but never more than 2 dB below the held level.
  const struct {
    const char* name;
    std::string stops;
    double dip;
  } cases[] = {{"middle", "", 0.8}, {"bass and middle", "stop bass on\n", 0.8},
               {"three reeds", "stop bass on\nstop upper on\n", 2.0}, {"upper", "stop upper on\nstop middle off\n", 0.8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = Render(std::string("held-") + c.name, Words(c.stops) + "touch 1 down C4\nseconds 61\ntouch 1 up\nframes 10\n");
    ASSERT_TRUE(out);
    const size_t from = At(kStart + 2) + Ms(1000), to = At(kStart + 2) + Ms(61000);
    const double steady = Level(*out, from, to);
    const std::vector<double> levels = LevelEnvelope(out->data() + 2 * from, to - from, kLeft, Ms(50), Ms(5));
    EXPECT_LE(DeepestDip(levels, 0, levels.size(), steady), c.dip) << "steady " << steady << " dB";
  }
}

// A whole minute, not a loop or two: the chord's beats (its fifths and thirds, each
// voice's own second reed) run at rates that are no multiples of each other, and the
// deepest swing comes when they happen to line up, which a short hold may never meet
// (voices whose octaves drifted slowly apart swung 2.0 dB in 8 s and 2.4 dB in 60 s).
TEST(SoundPanelSound, ATenKeyChordSwingsAtMostTwoDecibelsIn100MsOverAMinute) {
  const std::vector<std::string> chord = {"C3", "E3", "G3", "C4", "E4", "G4", "C5", "E5", "G5", "C6"};
  std::string body;
  for (size_t i = 0; i < chord.size(); ++i) body += "touch " + std::to_string(i + 1) + " down " + chord[i] + "\n";
  body += "seconds 61\n";
  auto out = Render("chord", body);
  ASSERT_TRUE(out);
  const size_t from = At(kStart) + Ms(1000), to = At(kStart) + Ms(61000);
  for (const size_t hop : {Ms(10), Ms(100)}) {
    const std::vector<double> windows = LevelEnvelope(out->data() + 2 * from, to - from, kLeft, Ms(100), hop);
    const auto [low, high] = std::minmax_element(windows.begin(), windows.end());
    EXPECT_LE(*high - *low, 2.0) << "100 ms windows every " << hop << " frames";
  }
}

// Each bank alone on a few keys, transposed to the ends of the range too: within 3 dB
// of the middle bank on the same key.
TEST(SoundPanelSound, EveryBankIsWithinThreeDecibelsOfTheMiddleOne) {
  const std::vector<std::string> keys = {"C3", "A3", "C4", "G4", "C5", "A5", "D6"};
  std::string body;
  for (const int transpose : {-11, 0, 11}) {
    body += "transpose " + std::to_string(transpose) + "\nframes 30\n";
    for (const char* bank : {"middle", "bass", "upper"}) {
      body += std::string("stop ") + bank + " on\nframes 1\n";
      for (const char* other : {"middle", "bass", "upper"})
        if (std::string(other) != bank) body += std::string("stop ") + other + " off\nframes 1\n";
      body += "frames 30\n";
      for (const std::string& key : keys) body += "touch 1 down " + key + "\nframes 60\ntouch 1 up\nframes 12\n";
    }
  }
  auto out = Render("banks", body);
  ASSERT_TRUE(out);
  size_t frame = kStart;
  for (const int transpose : {-11, 0, 11}) {
    frame += 30;
    std::vector<double> middle;
    for (int bank = 0; bank < 3; ++bank) {
      frame += 1 + 2 + 30;
      for (size_t k = 0; k < keys.size(); ++k) {
        const size_t onset = At(static_cast<int>(frame));
        const double level = Level(*out, onset + Ms(400), onset + Ms(950));
        if (bank == 0) middle.push_back(level);
        else
          EXPECT_NEAR(level, middle[k], 3.0) << keys[k] << " transposed " << transpose << ", bank " << bank;
        frame += 72;
      }
    }
  }
}

TEST(SoundPanelSound, TransposedKeysAreInTuneWithinOneCent) {
  const std::vector<std::pair<int, std::string>> cases = {{-11, "C3"}, {-5, "A3"}, {1, "A4"}, {7, "D5"}, {11, "D6"}};
  std::string body;
  for (const auto& [transpose, key] : cases)
    body += "transpose " + std::to_string(transpose) + "\nframes 30\ntouch 1 down " + key + "\nseconds 2.5\ntouch 1 up\nframes 10\n";
  auto out = Render("tuning", body);
  ASSERT_TRUE(out);
  size_t frame = kStart;
  for (const auto& [transpose, key] : cases) {
    frame += 30;
    const int note = OV::AppData::NoteNumber(key) + transpose;
    const double expected = 440.0 * std::pow(2.0, (note - 69) / 12.0);
    const int from = static_cast<int>(At(static_cast<int>(frame)) + Ms(400));
    const double f = test_support::PeakFrequency(*out, from, 96000, expected * 0.99, expected * 1.01, expected * 0.0001);
    EXPECT_NEAR(Cents(f, expected), 0, 1.0) << key << " transposed " << transpose;
    frame += 150 + 10;
  }
}

// Volume and reverb switched while a chord sounds: no sample-to-sample step larger than
// the held chord's own.
TEST(SoundPanelSound, VolumeAndReverbChangesNeverClick) {
  std::string body = "touch 1 down C4\ntouch 2 down G4\nseconds 1\n";
  const char* changes[] = {"reverb hall 60", "volume 40", "reverb room", "volume 100", "reverb off", "reverb hall 100"};
  for (const char* c : changes) body += std::string(c) + "\nseconds 0.5\n";
  body += "touch 1 up\ntouch 2 up\nseconds 4\n";
  auto out = Render("switches", body);
  ASSERT_TRUE(out);
  const size_t held = At(kStart) + Ms(500);
  const double steadyJump = LargestJump(out->data() + 2 * held, Ms(400), kLeft);
  for (size_t c = 0; c < std::size(changes); ++c) {
    const size_t at = At(kStart + 60 + 30 * static_cast<int>(c));
    EXPECT_LE(LargestJump(out->data() + 2 * at, Ms(200), kLeft), steadyJump * 1.5) << changes[c];
  }
  // The hall's tail after the release dies away, and then the output is silence.
  EXPECT_LT(Level(*out, out->frames() - Ms(300), out->frames()), -90.0);
}

// A take of the instrument is what --audio-out wrote over the same frames, mixed to
// mono: the recorder's press in frame N takes the frames from N on.
TEST(SoundPanelSound, AnInstrumentTakeHoldsWhatTheSpeakersGot) {
  const std::string body =
      "rec-source instrument\nframes 2\npress RecordButton\nframes 1\ntouch 1 down C4\ntouch 2 down E4\nseconds 1\n"
      "reverb hall\nvolume 60\ntouch 1 up\nseconds 1\npress RecordButton\nframes 3\ntouch 2 up\nframes 30\n";
  auto out = Render("take", body);
  ASSERT_TRUE(out);
  auto take = OnlyTake("take");
  ASSERT_TRUE(take);
  EXPECT_EQ(take->channels(), 1);
  EXPECT_EQ(take->frequency(), kRate);
  // Pressed in the third frame after the first kStart (frame N's sound is block N - 1),
  // and again 1 + 60 + 60 frames later.
  const size_t first = At(kStart + 2);
  ASSERT_EQ(static_cast<size_t>(take->frames()), At(1 + 60 + 60));
  const float* t = take->data();
  const float* o = out->data() + 2 * first;
  double worst = 0, power = 0;
  for (int i = 0; i < take->frames(); ++i) {
    const double mono = 0.5 * (static_cast<double>(o[2 * i]) + o[2 * i + 1]);
    worst = std::max(worst, std::fabs(mono - t[i]));
    power += mono * mono;
  }
  EXPECT_LE(worst, 1.5 / 32767) << "differs by more than the 16-bit rounding of the two files";
  EXPECT_GT(power / take->frames(), 1e-4) << "the take should hold the chord";
}

}  // namespace

namespace {
// Both: the microphone (headless, it hears the app's own output) added to the
// instrument, sample by sample, at the instrument's 48000 Hz.
TEST(SoundPanelSound, ATakeOfBothAddsTheMicrophoneToTheInstrument) {
  const std::string body =
      "rec-source both\nframes 2\npress RecordButton\nframes 1\ntouch 1 down C4\nseconds 1\npress RecordButton\n"
      "frames 3\ntouch 1 up\nframes 10\n";
  auto out = Render("both", body);
  ASSERT_TRUE(out);
  auto take = OnlyTake("both");
  ASSERT_TRUE(take);
  EXPECT_EQ(take->frequency(), kRate);
  ASSERT_EQ(static_cast<size_t>(take->frames()), At(1 + 60));
  const float* o = out->data() + 2 * At(kStart + 2);
  double worst = 0;
  for (int i = 0; i < take->frames(); ++i) {
    const double both = std::clamp(static_cast<double>(o[2 * i]) + o[2 * i + 1], -1.0, 1.0);
    worst = std::max(worst, std::fabs(both - take->data()[i]));
  }
  EXPECT_LE(worst, 2.5 / 32767);
}
}  // namespace
