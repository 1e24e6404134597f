// The 39 generated key voices: format, level, silent ends, a rich reed tone rather
// than a sine, and each key's equal-tempered pitch (A4 = 440 Hz) within 3 cents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Spectrum.h"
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

  // Silent at both ends and no step into or out of the sound: a held key restarts it.
  EXPECT_EQ(x[0], 0.0f);
  EXPECT_LE(std::fabs(x[n - 1]), 1.0f / 32767);
  float edge = 0;
  for (size_t i = 0; i < 48; ++i) edge = std::max({edge, std::fabs(x[i]), std::fabs(x[n - 1 - i])});
  EXPECT_LT(edge, 0.01f) << "the first and last millisecond should be near silence";

  float peak = 0;
  for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(x[i]));
  EXPECT_GE(peak, 0.5f);
  EXPECT_LE(peak, 0.7f);

  // One second of the held tone.
  const double f0 = Expected(key);
  const std::vector<double> mag = audio_test::Spectrum(x + 72000, 48000, 1, 1 << 17);
  const audio_test::Peak strongest = audio_test::StrongestPeak(mag, 48000, 40, 2500);
  EXPECT_NEAR(audio_test::Cents(strongest.frequency, f0), 0, 3)
      << kKeys[key] << ": strongest partial at " << strongest.frequency << " Hz, expected " << f0 << " Hz";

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

INSTANTIATE_TEST_SUITE_P(AllKeys, VoiceFile, testing::Range(0, 39),
                         [](const testing::TestParamInfo<int>& info) {
                           std::string name = kKeys[info.param];
                           if (name.back() == '#') name.back() = 's';  // test names cannot hold '#'
                           return name;
                         });

}  // namespace
