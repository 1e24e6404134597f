// The 39 generated key voices: format, level, silent ends, a rich reed tone rather
// than a sine, each key's equal-tempered pitch (A4 = 440 Hz) within 3 cents, a sustain
// loop without a seam, and two reeds that beat at one slow rate on every key; and every
// reed of the three banks in tune, with exact octaves, as loud as its neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "support/Spectrum.h"
#include "platform/audio/WavFile.h"

namespace {

const char* const kKeys[] = {"C3",  "C3#", "D3", "D3#", "E3", "F3",  "F3#", "G3", "G3#", "A3",
                             "A3#", "B3",  "C4", "C4#", "D4", "D4#", "E4",  "F4", "F4#", "G4",
                             "G4#", "A4",  "A4#", "B4", "C5", "C5#", "D5",  "D5#", "E5", "F5",
                             "F5#", "G5",  "G5#", "A5", "A5#", "B5", "C6",  "C6#", "D6"};

class VoiceFile : public testing::TestWithParam<int> {
 protected:
  static std::string Path(int key) { return std::string(SONARIS_BINARY_DIR) + "/voices/" + kKeys[key] + ".wav"; }
  static double Expected(int key) { return 440.0 * std::pow(2.0, (48 + key - 69) / 12.0); }
};

TEST_P(VoiceFile, IsAHarmoniumNoteInTune) {
  const int key = GetParam();
  engine::WavLoadResult wav = engine::LoadWav(Path(key), kKeys[key]);
  ASSERT_TRUE(wav.clip) << Path(key) << ": " << wav.error << " (the voices target writes these files)";
  const engine::AudioClip& clip = *wav.clip;
  EXPECT_EQ(clip.frequency(), 48000);
  EXPECT_EQ(clip.channels(), 1);
  EXPECT_GE(clip.length(), 5.0);
  const float* x = clip.data();
  const size_t n = clip.sampleCount();

  // Silent at both ends and no step into or out of the sound, for a player that does
  // not loop.
  EXPECT_EQ(x[0], 0.0f);
  EXPECT_LE(std::fabs(x[n - 1]), 1.0f / 32767);
  float edge = 0;
  for (size_t i = 0; i < 48; ++i) edge = std::max({edge, std::fabs(x[i]), std::fabs(x[n - 1 - i])});
  EXPECT_LT(edge, 0.01f) << "the first and last millisecond should be near silence";

  float peak = 0;
  for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(x[i]));
  // Loud enough, with the headroom a chord of many keys needs.
  EXPECT_GE(peak, 0.15f);
  EXPECT_LE(peak, 0.5f);

  // One second of the held tone. The fundamental is not the strongest partial of a
  // reed, so its peak is looked for within a quarter tone.
  const double f0 = Expected(key);
  const std::vector<double> mag = audio_test::Spectrum(x + 72000, 48000, 1, 1 << 17);
  const audio_test::Peak strongest = audio_test::StrongestPeak(mag, 48000, f0 * 0.986, f0 * 1.014);
  EXPECT_NEAR(audio_test::Cents(strongest.frequency, f0), 0, 3)
      << kKeys[key] << ": fundamental at " << strongest.frequency << " Hz, expected " << f0 << " Hz";

  // A reed, not a sine: several upper partials within 30 dB of the fundamental.
  int strongPartials = 0;
  for (int h = 2; h <= 10; ++h) {
    const audio_test::Peak p = audio_test::StrongestPeak(mag, 48000, f0 * (h - 0.2), f0 * (h + 0.2));
    if (p.magnitude > strongest.magnitude * std::pow(10.0, -30 / 20.0)) ++strongPartials;
  }
  EXPECT_GE(strongPartials, 5) << kKeys[key];

  // Nothing near Nyquist: energy above 20 kHz is far below the tone.
  double total = 0, top = 0;
  for (size_t i = 0; i < mag.size(); ++i) {
    total += mag[i] * mag[i];
    if (i * 48000.0 / (1 << 17) > 20000) top += mag[i] * mag[i];
  }
  EXPECT_LT(top, total * 1e-6) << kKeys[key];
}

// A held key loops: a loop region of seconds, inside the file, whose end runs on into
// its start with no bigger step than the tone makes anyway.
TEST_P(VoiceFile, LoopsWithoutASeam) {
  const int key = GetParam();
  engine::WavLoadResult wav = engine::LoadWav(Path(key), kKeys[key]);
  ASSERT_TRUE(wav.clip) << wav.error;
  const engine::AudioClip& clip = *wav.clip;
  const int start = clip.loopStart(), end = clip.loopEnd();
  EXPECT_GT(start, 0) << "the lead-in is not looped";
  EXPECT_LT(end, clip.frames()) << "nor the fade at the end";
  ASSERT_GE(end - start, 3 * 48000);
  const float* x = clip.data();
  const double steady = audio_test::LargestJump(x + start, static_cast<size_t>(end - start), 1);
  EXPECT_LE(std::fabs(x[start] - x[end - 1]), steady);
  // The samples after the loop end go on as its start does, until the fade begins.
  for (int i = 0; i < 48; ++i) ASSERT_NEAR(x[end + i], x[start + i], 2.0f / 32768) << i;
}

INSTANTIATE_TEST_SUITE_P(AllKeys, VoiceFile, testing::Range(0, 39),
                         [](const testing::TestParamInfo<int>& info) {
                           std::string name = kKeys[info.param];
                           if (name.back() == '#') name.back() = 's';  // test names cannot hold '#'
                           return name;
                         });

// The second reed is sharp by the same number of hertz on every key, so the pair beats
// at one slow rate across the keyboard. Over the whole loop both reeds make whole
// cycles, so each sits exactly on a bin of a DFT of the loop.
TEST(VoiceFiles, TwoReedsBeatAtOneRateOnEveryKey) {
  double slowest = 1e9, fastest = 0;
  for (int key = 0; key < 39; ++key) {
    SCOPED_TRACE(kKeys[key]);
    const std::string path = std::string(SONARIS_BINARY_DIR) + "/voices/" + kKeys[key] + ".wav";
    engine::WavLoadResult wav = engine::LoadWav(path, kKeys[key]);
    ASSERT_TRUE(wav.clip) << wav.error;
    const engine::AudioClip& clip = *wav.clip;
    const size_t length = static_cast<size_t>(clip.loopEnd() - clip.loopStart());
    const double bin = 48000.0 / static_cast<double>(length);
    const double f0 = 440.0 * std::pow(2.0, (48 + key - 69) / 12.0);
    const double first = std::round(f0 / bin) * bin;
    const float* loop = clip.data() + clip.loopStart();
    const double main = audio_test::Goertzel(loop, length, 1, 48000, first);
    double second = 0, beat = 0;
    for (double f = first + bin; f <= first + 5.0; f += bin) {
      const double m = audio_test::Goertzel(loop, length, 1, 48000, f);
      if (m > second) second = m, beat = f - first;
    }
    // Soft (the held note's level must stay within 0.8 dB), but well above leakage.
    EXPECT_GT(second, main * 0.02) << "a second reed, not just leakage";
    EXPECT_LT(second, main * 0.5) << "quieter than the first";
    slowest = std::min(slowest, beat);
    fastest = std::max(fastest, beat);
  }
  EXPECT_GE(slowest, 0.5);
  EXPECT_LE(fastest, 3.0);
  EXPECT_LE(fastest / slowest, 1.1) << slowest << " Hz to " << fastest << " Hz";
}

}  // namespace

namespace {

// Every reed the sound panel can sound: the bass (an octave below its name), middle and
// upper (6 cents sharp) banks, each from C2# to C7#. Each loop holds whole cycles of its
// reed's pitch, within 0.1 cent of equal temperament; a note, its octaves and the bass
// reed naming the octave above share one loop length (so octaves are exactly 2:1 and
// never drift in phase); neighbouring notes and the banks of one note are within 3 dB.
TEST(VoiceFiles, EveryReedOfEveryBankIsInTuneAndAsLoudAsItsNeighbours) {
  static const char* const kNames[12] = {"C", "C", "D", "D", "E", "F", "F", "G", "G", "A", "A", "B"};
  static const bool kSharp[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
  const struct {
    const char* folder;
    int octave;  // sounds this many semitones from its name
    double cents;
  } banks[] = {{"bass/", -12, 0}, {"", 0, 0}, {"upper/", 0, 6}};
  constexpr int kFirst = 37, kLast = 97;  // C2# .. C7#
  struct Reed {
    int loop = 0;
    double levelDb = 0;
  };
  std::vector<std::vector<Reed>> reeds(3, std::vector<Reed>(kLast + 1));
  for (int b = 0; b < 3; ++b) {
    for (int note = kFirst; note <= kLast; ++note) {
      const std::string name = std::string(kNames[note % 12]) + std::to_string(note / 12 - 1) + (kSharp[note % 12] ? "#" : "");
      SCOPED_TRACE(std::string(banks[b].folder) + name);
      const std::string path = std::string(SONARIS_BINARY_DIR) + "/voices/" + banks[b].folder + name + ".wav";
      engine::WavLoadResult wav = engine::LoadWav(path, name);
      ASSERT_TRUE(wav.clip) << wav.error;
      const engine::AudioClip& clip = *wav.clip;
      const int length = clip.loopEnd() - clip.loopStart();
      ASSERT_GE(length, 3 * 48000);
      const float* loop = clip.data() + clip.loopStart();
      const double f = 440.0 * std::pow(2.0, (note + banks[b].octave - 69) / 12.0 + banks[b].cents / 1200);
      // The fundamental sits on one bin of the loop's DFT: whole cycles, no leakage.
      const double bin = 48000.0 / length, k = std::round(f / bin);
      EXPECT_NEAR(audio_test::Cents(k * bin, f), 0, 0.1);
      const double on = audio_test::Goertzel(loop, static_cast<size_t>(length), 1, 48000, k * bin);
      EXPECT_GT(on, 100 * audio_test::Goertzel(loop, static_cast<size_t>(length), 1, 48000, (k - 1) * bin));
      reeds[b][note] = {length, audio_test::LevelDb(loop, static_cast<size_t>(length), 1)};
    }
  }
  for (int b = 0; b < 3; ++b)
    for (int note = kFirst; note <= kLast; ++note) {
      SCOPED_TRACE(testing::Message() << "bank " << b << ", note " << note);
      if (note + 12 <= kLast) {
        EXPECT_EQ(reeds[b][note].loop, reeds[b][note + 12].loop) << "an octave up";
      }
      if (b == 0 && note - 12 >= kFirst) {
        EXPECT_EQ(reeds[0][note].loop, reeds[1][note - 12].loop) << "the middle reed it sounds";
      }
      if (note < kLast) {
        EXPECT_NEAR(reeds[b][note].levelDb, reeds[b][note + 1].levelDb, 3.0) << "the next note";
      }
      EXPECT_NEAR(reeds[b][note].levelDb, reeds[1][note].levelDb, 3.0) << "the middle reed of the key";
    }
}

}  // namespace
