// How the harmonium sounds, measured from --audio-out: a held key sustains across its
// loop seams, a slide dips little at each change of key, chords grow louder without
// pumping or clipping, every key alone is about as loud as every other, the low and
// middle keys have a reed's spectrum, the attack follows the pitch and varies a little
// from press to press, and a run sounds the same every time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/AppData.h"
#include "support/Spectrum.h"
#include "platform/audio/WavFile.h"
#include "support/HeadlessRun.h"

namespace {
namespace fs = std::filesystem;
using namespace audio_test;

constexpr int kRate = 48000;
constexpr int kFrame = kRate / 60;  // output frames per app frame
constexpr int kStart = 3;           // app frames before the first touch
constexpr size_t kLeft = 2;         // stride of the left channel

const std::vector<std::string>& kKeys = OV::AppData::ALL_KEY_NAMES;
double KeyFrequency(int key) { return 440.0 * std::pow(2.0, (48 + key - 69) / 12.0); }
int KeyIndex(const std::string& name) {
  return static_cast<int>(std::find(kKeys.begin(), kKeys.end(), name) - kKeys.begin());
}

// One directory per test process (ctest runs the tests of this file side by side),
// removed when the process ends.
fs::path Dir() { return fs::path(SONARIS_BINARY_DIR) / "tmp" / ("sound-" + std::to_string(getpid())); }
struct RemoveDir : testing::Environment {
  void TearDown() override { fs::remove_all(Dir()); }
};
const auto* const kRemoveDir = testing::AddGlobalTestEnvironment(new RemoveDir);

// Runs the scenario (which starts with `start` and kStart frames) and returns what the
// speakers played, or null unless it lasts `frames` app frames at least; the WAV bytes
// go to `bytes` when asked.
std::shared_ptr<engine::AudioClip> Render(const std::string& name, const std::string& body, int frames,
                                          std::string* bytes = nullptr) {
  auto played = test_support::PlayScenario(Dir(), name, "start\nframes " + std::to_string(kStart) + "\n" + body);
  if (played && played->frames() < (kStart + frames) * kFrame) {
    ADD_FAILURE() << name << " played " << played->frames() << " frames, too few";
    return nullptr;
  }
  if (bytes) {
    std::ifstream in(Dir() / (name + ".wav"), std::ios::binary);
    *bytes = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return played;
}

// Output frame of the first sound of a touch given after `frames` app frames of the scenario.
size_t At(int frames) { return static_cast<size_t>(frames) * kFrame; }
size_t Ms(double ms) { return static_cast<size_t>(ms * kRate / 1000); }

// Level in dB of the left channel over [from, to) output frames.
double Level(const engine::AudioClip& clip, size_t from, size_t to) {
  return LevelDb(clip.data() + 2 * from, to - from, kLeft);
}

// ---- a held key ----

TEST(Sound, HeldKeySustainsAcrossItsLoopSeams) {
  auto voice = engine::LoadWav(std::string(SONARIS_BINARY_DIR) + "/voices/C4.wav", "C4");
  ASSERT_TRUE(voice.clip) << voice.error;
  const size_t loopStart = static_cast<size_t>(voice.clip->loopStart());
  const size_t loopEnd = static_cast<size_t>(voice.clip->loopEnd());
  const double holdSeconds = 10;
  auto out = Render("held", "touch 1 down C4\nseconds 10\ntouch 1 up\nseconds 0.5\n", 630);
  ASSERT_TRUE(out);
  const size_t onset = At(kStart), end = onset + Ms(holdSeconds * 1000);

  // Every 100 ms of the hold, after its first second, within 1 dB of the steady level.
  const size_t from = onset + Ms(1000);
  const double steady = Level(*out, from, end - Ms(100));
  const std::vector<double> levels = LevelEnvelope(out->data() + 2 * from, end - Ms(100) - from, kLeft, Ms(100), Ms(10));
  EXPECT_LE(DeepestDip(levels, 0, levels.size(), steady), 1.0) << "steady level " << steady << " dB";

  // No step at a seam larger than the steady note's largest one.
  std::vector<size_t> seams;
  for (size_t seam = onset + loopEnd; seam < end; seam += loopEnd - loopStart) seams.push_back(seam);
  ASSERT_FALSE(seams.empty()) << "the hold should pass a loop seam";
  const double steadyJump = LargestJump(out->data() + 2 * from, seams.front() - Ms(100) - from, kLeft);
  for (size_t seam : seams) {
    SCOPED_TRACE(testing::Message() << "seam at " << seam / static_cast<double>(kRate) << " s");
    EXPECT_LE(LargestJump(out->data() + 2 * (seam - Ms(10)), Ms(20), kLeft), steadyJump);
  }
}

// ---- a slide ----

TEST(Sound, SlideDipsLittleAtEachChangeOfKey) {
  const std::vector<std::string> keys = {"C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5", "D5", "E5"};
  std::string body = "touch 1 down C4\nseconds 0.5\n";
  for (size_t k = 1; k < keys.size(); ++k) body += "touch 1 move " + keys[k] + "\nseconds 0.5\n";
  body += "touch 1 up\nseconds 0.3\n";
  auto out = Render("slide", body, 318);
  ASSERT_TRUE(out);
  const size_t onset = At(kStart);
  for (size_t k = 1; k < keys.size(); ++k) {
    SCOPED_TRACE(keys[k - 1] + " to " + keys[k]);
    const size_t change = onset + k * Ms(500);
    const double steady = std::min(Level(*out, change - Ms(300), change - Ms(50)), Level(*out, change + Ms(250), change + Ms(450)));
    const std::vector<double> levels =
        LevelEnvelope(out->data() + 2 * (change - Ms(20)), Ms(200), kLeft, Ms(10), Ms(1));
    EXPECT_LE(DeepestDip(levels, 0, levels.size(), steady), 6.0);
  }
}

// ---- chords ----

TEST(Sound, ChordsGrowLouderWithoutPumpingOrClipping) {
  const std::vector<std::vector<std::string>> chords = {
      {"C4"},
      {"C3", "E3", "G3", "C4", "E4", "G4", "C5", "E5", "G5", "C6"},
      kKeys};
  std::string body;
  for (const auto& chord : chords) {
    for (size_t i = 0; i < chord.size(); ++i) body += "touch " + std::to_string(i + 1) + " down " + chord[i] + "\n";
    body += "frames 150\n";
    for (size_t i = 0; i < chord.size(); ++i) body += "touch " + std::to_string(i + 1) + " up\n";
    body += "frames 30\n";
  }
  auto out = Render("chords", body, 540);
  ASSERT_TRUE(out);
  std::vector<double> level;
  for (size_t c = 0; c < chords.size(); ++c) {
    SCOPED_TRACE(testing::Message() << chords[c].size() << " keys");
    const size_t onset = At(kStart + 180 * static_cast<int>(c));
    level.push_back(Level(*out, onset + Ms(1000), onset + Ms(2400)));
    if (chords[c].size() < 10) continue;
    const std::vector<double> windows =
        LevelEnvelope(out->data() + 2 * (onset + Ms(500)), Ms(1900), kLeft, Ms(100), Ms(100));
    const auto [low, high] = std::minmax_element(windows.begin(), windows.end());
    EXPECT_LE(*high - *low, 2.0) << "the level of a held chord in 100 ms windows";
  }
  EXPECT_GE(level[1] - level[0], 6.0) << "10 keys against C4 alone";
  EXPECT_GE(level[2] - level[1], 2.0) << "39 keys against those 10";
  float peak = 0;
  for (size_t i = 0; i < out->sampleCount(); ++i) peak = std::max(peak, std::fabs(out->data()[i]));
  EXPECT_LT(peak, 32767.0f / 32768) << "a sample at full scale";
}

// ---- every key alone ----

// Each key in turn, held 1.2 s with 0.3 s between; then C4 four more times.
class EveryKey : public testing::Test {
 protected:
  static constexpr int kHold = 72, kGap = 18;
  static std::string Body() {
    std::string body;
    for (const std::string& key : kKeys) body += "touch 1 down " + key + "\nframes 72\ntouch 1 up\nframes 18\n";
    for (int i = 0; i < 4; ++i) body += "touch 1 down C4\nframes 72\ntouch 1 up\nframes 18\n";
    return body;
  }
  static void SetUpTestSuite() { out_ = new std::shared_ptr<engine::AudioClip>(Render("every-key", Body(), 43 * (kHold + kGap), &bytes_)); }
  static void TearDownTestSuite() {
    delete out_;
    out_ = nullptr;
  }
  static const engine::AudioClip& Out() { return **out_; }
  static size_t Onset(int press) { return At(kStart + (kHold + kGap) * press); }
  // Milliseconds from the first sound of a press until its level comes within 1 dB of
  // the level it holds afterwards (300 to 600 ms in), from 20 ms windows (long enough
  // to smooth a low reed's cycle) each counted at its middle.
  static double RiseMs(int press) {
    const size_t onset = Onset(press);
    const double steady = Level(Out(), onset + Ms(300), onset + Ms(600));
    const std::vector<double> levels = LevelEnvelope(Out().data() + 2 * onset, Ms(300), kLeft, Ms(20), Ms(1));
    for (size_t i = 0; i < levels.size(); ++i)
      if (levels[i] >= steady - 1) return static_cast<double>(i) + 10;
    return 1e9;
  }
  static std::shared_ptr<engine::AudioClip>* out_;
  static std::string bytes_;
};
std::shared_ptr<engine::AudioClip>* EveryKey::out_ = nullptr;
std::string EveryKey::bytes_;

TEST_F(EveryKey, AreWithinThreeDecibelsOfEachOther) {
  ASSERT_TRUE(*out_);
  std::map<double, std::string> byLevel;
  for (int key = 0; key < 39; ++key) byLevel[Level(Out(), Onset(key) + Ms(500), Onset(key) + Ms(1150))] = kKeys[static_cast<size_t>(key)];
  EXPECT_LE(byLevel.rbegin()->first - byLevel.begin()->first, 3.0)
      << "quietest " << byLevel.begin()->second << " at " << byLevel.begin()->first << " dB, loudest "
      << byLevel.rbegin()->second << " at " << byLevel.rbegin()->first << " dB";
}

TEST_F(EveryKey, LowAndMiddleKeysHaveAReedSpectrum) {
  ASSERT_TRUE(*out_);
  for (int key = KeyIndex("C3"); key <= KeyIndex("C5"); ++key) {
    SCOPED_TRACE(kKeys[static_cast<size_t>(key)]);
    const double f0 = KeyFrequency(key);
    const std::vector<double> h = HarmonicLevelsDb(Out().data() + 2 * (Onset(key) + Ms(450)), 32768, kLeft, kRate, f0, 20);
    // A pulse of air: H2 to H5 as strong as the fundamental, or stronger.
    EXPECT_GE(*std::max_element(h.begin() + 1, h.begin() + 5), h[0] - 3.0);
    // And partials all the way up.
    const double strongest = *std::max_element(h.begin(), h.end());
    for (int n = 1; n <= 20 && n * f0 < 18000; ++n) EXPECT_GE(h[n - 1], strongest - 40.0) << "H" << n;
  }
}

TEST_F(EveryKey, AttackFollowsThePitchAndVariesFromPressToPress) {
  ASSERT_TRUE(*out_);
  const double bass = RiseMs(KeyIndex("C3")), treble = RiseMs(KeyIndex("D6"));
  EXPECT_GE(bass, 60);
  EXPECT_LE(bass, 100);
  EXPECT_GE(treble, 10);
  EXPECT_LE(treble, 30);
  // Five presses of C4: not all alike, none far from the others.
  std::vector<double> rise = {RiseMs(KeyIndex("C4"))};
  for (int i = 0; i < 4; ++i) rise.push_back(RiseMs(39 + i));
  const auto [low, high] = std::minmax_element(rise.begin(), rise.end());
  EXPECT_GE(*high - *low, 2) << "every press the same";
  EXPECT_LE(*high, *low * 1.5) << "presses differ too much";
}

TEST_F(EveryKey, ARunSoundsTheSameEveryTime) {
  ASSERT_TRUE(*out_);
  std::string again;
  Render("every-key-again", Body(), 43 * (kHold + kGap), &again);
  EXPECT_TRUE(again == bytes_) << "two runs of one scenario played different sound";
}

}  // namespace
