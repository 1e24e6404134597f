// The mixer: resampling by pitch and clip rate, channel layout, the end of a clip and
// loop regions, the main thread's view of "playing", declick fades, attacks and
// releases, the bellows, the limiter, clip lifetime, voice ids, commands beyond the
// ring's capacity, and that the result does not depend on how the driver slices its
// Render calls.
#include "platform/audio/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <atomic>
#include <limits>
#include <thread>
#include <numbers>
#include <string>
#include <vector>

#include "support/Spectrum.h"

namespace {

using engine::AudioClip;
using engine::Mixer;

constexpr int kRate = Mixer::kSampleRate;
constexpr int kLatency = 0;  // the mixer delays nothing: a sound leaves it in the frame it is made

// A clip of `channels` channels, channel c holding a sine of frequency * (c + 1).
std::shared_ptr<AudioClip> Sine(double frequency, int rate, double seconds, float amplitude, int channels = 1) {
  const int frames = static_cast<int>(rate * seconds);
  auto clip = AudioClip::Create("sine", frames, channels, rate);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      clip->data()[i * channels + c] =
          amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * frequency * (c + 1) * i / rate));
  return clip;
}

std::shared_ptr<AudioClip> Constant(int frames, std::vector<float> frame) {
  const int channels = static_cast<int>(frame.size());
  auto clip = AudioClip::Create("constant", frames, channels, kRate);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) clip->data()[i * channels + c] = frame[c];
  return clip;
}

std::vector<float> Render(Mixer& mixer, int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  mixer.Render(out.data(), frames);
  return out;
}

int StartVoice(Mixer& mixer, std::shared_ptr<const AudioClip> clip, float pitch = 1, bool loop = false) {
  const int v = mixer.CreateVoice();
  mixer.SetClip(v, std::move(clip));
  mixer.SetPitch(v, pitch);
  mixer.SetLoop(v, loop);
  mixer.Play(v);
  return v;
}

float PeakOf(const std::vector<float>& x, size_t from = 0, size_t to = std::numeric_limits<size_t>::max()) {
  float p = 0;
  for (size_t i = from; i < std::min(to, x.size()); ++i) p = std::max(p, std::fabs(x[i]));
  return p;
}

float LargestStep(const std::vector<float>& x, size_t from, size_t to) {
  float s = 0;
  for (size_t i = from + 2; i < std::min(to, x.size()); ++i) s = std::max(s, std::fabs(x[i] - x[i - 2]));
  return s;
}

// ---- resampling ----

struct PitchCase {
  double tone;
  int clipRate;
  float pitch;
  double expected;
};

class MixerPitch : public testing::TestWithParam<PitchCase> {};

TEST_P(MixerPitch, ToneComesOutAtPitchTimesClipRate) {
  const PitchCase c = GetParam();
  Mixer mixer;
  StartVoice(mixer, Sine(c.tone, c.clipRate, 2.0, 0.5f), c.pitch, /*loop=*/true);
  std::vector<float> out = Render(mixer, kRate);
  for (int ch = 0; ch < 2; ++ch) {
    const std::vector<double> mag = audio_test::Spectrum(out.data() + 2 * 4800 + ch, 32768, 2, 1 << 17);
    const audio_test::Peak p = audio_test::StrongestPeak(mag, kRate, 20, 20000);
    EXPECT_NEAR(p.frequency, c.expected, 0.5) << "channel " << ch;
  }
  // Sample by sample, the interpolated wave stays close to the ideal one (picking the
  // nearest sample instead would be off by several per cent).
  const double clipFramesPerFrame = static_cast<double>(c.pitch) * c.clipRate / kRate;
  const double lastFrame = 2.0 * c.clipRate - 2;  // before the loop wraps
  for (int k = kLatency; k < kRate; ++k) {
    const double pos = (k - kLatency) * clipFramesPerFrame;
    if (pos >= lastFrame) break;
    const double ideal = 0.5 * Mixer::kMasterGain * std::sin(2 * std::numbers::pi * c.tone * pos / c.clipRate);
    ASSERT_NEAR(out[2 * k], ideal, 0.004) << "frame " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MixerPitch,
                         testing::Values(PitchCase{1000, 48000, 1.5f, 1500}, PitchCase{1000, 48000, 1.0f, 1000},
                                         PitchCase{1000, 48000, 0.5f, 500}, PitchCase{440, 48000, 2.0f, 880},
                                         PitchCase{1000, 24000, 1.0f, 1000}, PitchCase{1000, 44100, 1.0f, 1000},
                                         PitchCase{1000, 44100, 1.05f, 1050}, PitchCase{261.63, 48000, 0.3f, 78.489}),
                         [](const testing::TestParamInfo<PitchCase>& info) {
                           const PitchCase& c = info.param;
                           return "tone" + std::to_string(static_cast<int>(c.tone)) + "_rate" +
                                  std::to_string(c.clipRate) + "_pitch" +
                                  std::to_string(static_cast<int>(std::lround(c.pitch * 100)));
                         });

TEST(Mixer, MonoGoesToBothChannelsAndStereoKeepsSides) {
  struct Case {
    std::vector<float> frame;
    float left, right;
  };
  const Case cases[] = {{{0.5f}, 0.5f, 0.5f}, {{0.5f, -0.25f}, 0.5f, -0.25f}, {{0.25f, 0.5f, 0.75f}, 0.25f, 0.5f}};
  for (const Case& c : cases) {
    Mixer mixer;
    StartVoice(mixer, Constant(4800, c.frame));
    std::vector<float> out = Render(mixer, 2400);
    EXPECT_FLOAT_EQ(out[2 * 1000], c.left * Mixer::kMasterGain) << c.frame.size() << " channels";
    EXPECT_FLOAT_EQ(out[2 * 1000 + 1], c.right * Mixer::kMasterGain) << c.frame.size() << " channels";
  }
}

// ---- the end of a clip ----

TEST(Mixer, NonLoopingVoiceStopsAtTheEndOfItsClip) {
  struct Case {
    int frames;
    float pitch;
    int audibleFrames;  // frames of output the clip lasts
  };
  const Case cases[] = {{1000, 1.0f, 1000}, {1000, 2.0f, 500}, {1000, 0.5f, 2000}, {1, 1.0f, 1}, {3, 0.25f, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames at pitch " << c.pitch);
    Mixer mixer;
    const int v = StartVoice(mixer, Constant(c.frames, {0.5f}), c.pitch);
    EXPECT_TRUE(mixer.IsPlaying(v));
    std::vector<float> head = Render(mixer, c.audibleFrames - 1);
    EXPECT_TRUE(mixer.IsPlaying(v)) << "one frame before the end";
    std::vector<float> rest = Render(mixer, kLatency + 400);
    EXPECT_FALSE(mixer.IsPlaying(v));
    // Sound for as long as the clip lasts (after the limiter's delay), then nothing.
    head.insert(head.end(), rest.begin(), rest.end());
    const size_t end = 2 * static_cast<size_t>(kLatency + c.audibleFrames);
    EXPECT_GT(std::fabs(head[end - 2]), 0.0f);
    EXPECT_EQ(PeakOf(head, end), 0.0f);
  }
}

TEST(Mixer, LoopingVoiceKeepsPlayingAndWrapsSmoothly) {
  Mixer mixer;
  // 100 whole periods of 480 Hz in 10000 frames: the loop point is seamless.
  const int v = StartVoice(mixer, Sine(480, kRate, 10000.0 / kRate, 0.5f), 1.0f, /*loop=*/true);
  std::vector<float> out = Render(mixer, 40000);
  EXPECT_TRUE(mixer.IsPlaying(v));
  const float steady = LargestStep(out, 2 * 1000, 2 * 9000);
  EXPECT_LE(LargestStep(out, 2 * 9000, out.size()), steady * 1.01f) << "no click where the clip wraps";
  EXPECT_NEAR(PeakOf(out, 2 * 30000), 0.4f, 0.001f);
}

// A clip with a lead-in (0.1), a loop region [200, 600) holding a ramp, and an end
// (0.9) that a looping voice never reaches.
std::shared_ptr<AudioClip> LeadLoopEnd() {
  auto clip = AudioClip::Create("region", 1000, 1, kRate);
  for (int i = 0; i < 1000; ++i) clip->data()[i] = i < 200 ? 0.1f : i < 600 ? 0.2f + 0.001f * (i - 200) : 0.9f;
  clip->SetLoopRegion(200, 600);
  return clip;
}

TEST(Mixer, LoopRegionRepeatsAfterTheLeadIn) {
  Mixer mixer;
  const int v = StartVoice(mixer, LeadLoopEnd(), 1.0f, /*loop=*/true);
  std::vector<float> out = Render(mixer, 3000);
  for (int k = 0; k < 3000; ++k) {
    const int at = k < 200 ? k : 200 + (k - 200) % 400;
    ASSERT_FLOAT_EQ(out[2 * k], Mixer::kMasterGain * (at < 200 ? 0.1f : 0.2f + 0.001f * (at - 200))) << "frame " << k;
  }
  // Looping off: the voice plays on through the end of the clip and stops.
  mixer.SetLoop(v, false);
  std::vector<float> rest = Render(mixer, 1000);
  EXPECT_NEAR(PeakOf(rest), 0.9f * Mixer::kMasterGain, 1e-6f);
  EXPECT_FALSE(mixer.IsPlaying(v));
}

TEST(Mixer, LoopRegionSeamIsSmoothAtAnyPitch) {
  for (float pitch : {0.75f, 1.0f, 1.3f}) {
    SCOPED_TRACE(pitch);
    // 480 Hz makes whole cycles in the 10000-frame region, not in the lead-in or end.
    auto clip = AudioClip::Create("sine", 13333, 1, kRate);
    for (int i = 0; i < 13333; ++i)
      clip->data()[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 480 * i / kRate));
    clip->SetLoopRegion(1111, 11111);
    Mixer mixer;
    StartVoice(mixer, clip, pitch, /*loop=*/true);
    std::vector<float> out = Render(mixer, 40000);
    const float steady = LargestStep(out, 2 * 2000, 2 * 6000);
    EXPECT_LE(LargestStep(out, 2 * 6000, out.size()), steady * 1.01f) << "no click where the region wraps";
  }
}

// A looping voice at a pitch other than 1 lands between frames when it wraps: it must
// go on from the loop start by exactly what it overshot the loop end, or its phase
// jumps at every wrap. At 1.05 each sample is checked against the continuous phase.
TEST(Mixer, LoopingVoiceAtPitch105WrapsWithoutAJump) {
  auto clip = AudioClip::Create("sine", 13333, 1, kRate);
  for (int i = 0; i < 13333; ++i)
    clip->data()[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 480 * i / kRate));
  constexpr int kStart = 1111, kEnd = 11111;  // 100 whole cycles: the seam itself is smooth
  clip->SetLoopRegion(kStart, kEnd);
  Mixer mixer;
  const float pitch = 1.05f;
  StartVoice(mixer, clip, pitch, /*loop=*/true);
  constexpr int kFrames = 40000;  // about four wraps
  std::vector<float> out = Render(mixer, kFrames);
  const float* d = clip->data();
  double pos = 0;
  int wraps = 0;
  for (int k = 0; k < kFrames; ++k) {
    const int i = static_cast<int>(pos);
    const double frac = pos - i;
    const float next = i + 1 < kEnd ? d[i + 1] : d[kStart];
    const double expected = Mixer::kMasterGain * (d[i] + (next - d[i]) * frac);
    ASSERT_NEAR(out[2 * k], expected, 2e-4) << "frame " << k << ", after " << wraps << " wraps";
    pos += static_cast<double>(pitch);
    if (pos >= kEnd) {
      pos -= kEnd - kStart;
      ++wraps;
    }
  }
  EXPECT_GE(wraps, 3);
}

// ---- the main thread's view ----

TEST(Mixer, IsPlayingIsTheMainThreadsView) {
  Mixer mixer;
  const int v = mixer.CreateVoice();
  EXPECT_FALSE(mixer.IsPlaying(v)) << "new voice";
  mixer.Play(v);
  EXPECT_FALSE(mixer.IsPlaying(v)) << "no clip";
  mixer.SetClip(v, Constant(100000, {0.5f}));
  mixer.Play(v);
  EXPECT_TRUE(mixer.IsPlaying(v)) << "right after Play, before any Render";
  mixer.Stop(v);
  EXPECT_FALSE(mixer.IsPlaying(v)) << "right after Stop";
  mixer.Play(v);
  Render(mixer, 256);
  EXPECT_TRUE(mixer.IsPlaying(v));
  mixer.SetClip(v, Constant(100000, {0.5f}));
  EXPECT_FALSE(mixer.IsPlaying(v)) << "a new clip stops the voice";
  mixer.SetClip(v, AudioClip::Create("empty", 0, 1, kRate));
  mixer.Play(v);
  EXPECT_FALSE(mixer.IsPlaying(v)) << "empty clip";
  for (int bad : {-1, Mixer::kMaxVoices, Mixer::kMaxVoices + 5, v + 1}) EXPECT_FALSE(mixer.IsPlaying(bad)) << bad;
}

// What lets the browser put its audio to sleep: no voice playing (a held key, a take
// played back, even through its silent stretch) and no take of the instrument.
TEST(Mixer, InUseWhileAVoicePlaysOrATakeIsTapped) {
  Mixer mixer;
  EXPECT_FALSE(mixer.InUse()) << "a new mixer";
  const int v = StartVoice(mixer, Constant(1000, {0.0f}), 1.0f);
  EXPECT_TRUE(mixer.InUse()) << "a voice playing silence";
  Render(mixer, 2000);
  EXPECT_FALSE(mixer.InUse()) << "its clip ended";
  mixer.Play(v);
  mixer.Stop(v);
  EXPECT_FALSE(mixer.InUse()) << "stopped (its ring-down is only sound)";
  mixer.SetOutputTap(true);
  EXPECT_TRUE(mixer.InUse()) << "a take of the instrument";
  mixer.SetOutputTap(false);
  EXPECT_FALSE(mixer.InUse());
}

TEST(Mixer, ReplayAfterTheNaturalEndPlaysAgain) {
  Mixer mixer;
  const int v = StartVoice(mixer, Constant(500, {0.5f}));
  Render(mixer, 1000);
  ASSERT_FALSE(mixer.IsPlaying(v));
  mixer.Play(v);
  EXPECT_TRUE(mixer.IsPlaying(v)) << "an old end must not count against the new start";
  std::vector<float> out = Render(mixer, 256);
  EXPECT_GT(PeakOf(out, 2 * kLatency), 0.3f);
  EXPECT_TRUE(mixer.IsPlaying(v));
}

// ---- declick ----

TEST(Mixer, StopFadesOutWithinTheDeclickRamp) {
  Mixer mixer;
  const int v = StartVoice(mixer, Sine(440, kRate, 4.0, 0.8f), 1.0f, /*loop=*/true);
  std::vector<float> out = Render(mixer, 4800);
  mixer.Stop(v);
  std::vector<float> after = Render(mixer, 4800);
  out.insert(out.end(), after.begin(), after.end());
  const size_t stop = 2 * static_cast<size_t>(4800 + kLatency);
  EXPECT_LE(LargestStep(out, stop - 200, stop + 400), LargestStep(out, 2000, stop - 200) * 1.01f)
      << "no click where the sound stops";
  EXPECT_GT(PeakOf(out, stop, stop + 2 * 20), 0.0f) << "the ramp is there";
  EXPECT_EQ(PeakOf(out, stop + 2 * Mixer::kDeclickFrames), 0.0f) << "silent after the ramp";
}

TEST(Mixer, RestartFadesTheOldSoundAndStartsFromTheBeginning) {
  Mixer a, b;
  // Quiet enough that old and new together stay below the limiter.
  auto clip = Sine(440, kRate, 4.0, 0.5f);
  const int va = StartVoice(a, clip);
  std::vector<float> out = Render(a, 4810);  // mid-wave, far from a zero crossing
  const int vb = b.CreateVoice();
  b.SetClip(vb, clip);
  Render(b, 4810);
  a.Play(va);  // restart while it sounds
  b.Play(vb);  // a first start, for comparison
  std::vector<float> restarted = Render(a, 4800);
  std::vector<float> fresh = Render(b, 4800);
  EXPECT_TRUE(a.IsPlaying(va));
  out.insert(out.end(), restarted.begin(), restarted.end());
  const size_t restart = 2 * static_cast<size_t>(4810 + kLatency);
  // While the old sound fades the new one already plays: two waves, but no jump (a cut
  // here would step by about half the amplitude).
  EXPECT_LE(LargestStep(out, restart - 200, restart + 400), LargestStep(out, 2000, restart - 200) * 2.2f)
      << "no click at the restart";
  for (size_t i = 2 * (kLatency + Mixer::kDeclickFrames); i < fresh.size(); ++i)
    ASSERT_FLOAT_EQ(restarted[i], fresh[i]) << "after the fade only the new start sounds, sample " << i;
}

TEST(Mixer, VolumeChangesGlide) {
  Mixer mixer;
  const int v = StartVoice(mixer, Constant(48000, {1.0f}));
  std::vector<float> out = Render(mixer, 2000);
  mixer.SetVolume(v, 0.25f);
  std::vector<float> after = Render(mixer, 2000);
  out.insert(out.end(), after.begin(), after.end());
  // From 0.8 to 0.2 in steps too small to hear, then steady.
  EXPECT_LE(LargestStep(out, 2 * (kLatency + 1), out.size()), 2 * Mixer::kMasterGain / 240 + 1e-6f);
  EXPECT_FLOAT_EQ(out.back(), 0.25f * Mixer::kMasterGain);
}

// ---- attack and release ----

// Frames until a voice of constant level reaches its full level, or -1.
int FramesToFull(const std::vector<float>& out, float full) {
  for (size_t k = 0; 2 * k < out.size(); ++k)
    if (out[2 * k] >= full - 1e-6f) return static_cast<int>(k);
  return -1;
}

TEST(Mixer, AttackRisesSmoothlyAndVariesALittleFromStartToStart) {
  const float full = 0.5f * Mixer::kMasterGain;
  const int attack = kRate / 10;
  auto run = [&] {
    Mixer mixer;
    const int v = StartVoice(mixer, Constant(kRate, {0.5f}), 1.0f, /*loop=*/true);
    mixer.SetAttack(v, 0.1f);
    std::vector<int> lengths;
    for (int press = 0; press < 8; ++press) {
      mixer.Stop(v);
      Render(mixer, 2 * Mixer::kDeclickFrames);
      mixer.Play(v);
      std::vector<float> out = Render(mixer, kRate / 4);
      EXPECT_LT(out[0], 0.01f * full) << "from near silence";
      for (size_t i = 2; i < out.size(); i += 2) {
        if (out[i] < out[i - 2] - 1e-6f || out[i] - out[i - 2] > 4 * full / attack) {
          ADD_FAILURE() << "an attack rises smoothly; not at frame " << i / 2;
          break;
        }
      }
      // Fast at first: most of the way up in the first half.
      EXPECT_GT(out[2 * (attack / 2)], 0.75f * full);
      lengths.push_back(FramesToFull(out, full));
    }
    return lengths;
  };
  const std::vector<int> lengths = run();
  const auto [shortest, longest] = std::minmax_element(lengths.begin(), lengths.end());
  EXPECT_GE(*shortest, static_cast<int>(attack * (1 - Mixer::kAttackVariation)) - 1);
  EXPECT_LE(*longest, static_cast<int>(attack * (1 + Mixer::kAttackVariation)) + 1);
  EXPECT_GT(*longest - *shortest, attack / 50) << "every start alike";
  EXPECT_EQ(run(), lengths) << "the same presses vary the same way on every run";
}

TEST(Mixer, StopRingsDownOverTheReleaseWhilePlayingTurnsFalseAtOnce) {
  struct Case {
    float seconds;
    int frames;  // of sound after the Stop
  };
  for (const Case c : {Case{0, Mixer::kDeclickFrames}, Case{0.001f, Mixer::kDeclickFrames}, Case{0.03f, 1440}}) {
    SCOPED_TRACE(c.seconds);
    Mixer mixer;
    const int v = StartVoice(mixer, Constant(kRate, {0.5f}), 1.0f, /*loop=*/true);
    mixer.SetRelease(v, c.seconds);
    Render(mixer, 1000);
    mixer.Stop(v);
    EXPECT_FALSE(mixer.IsPlaying(v));
    std::vector<float> out = Render(mixer, 3000);
    for (int k = 1; k < c.frames; ++k) ASSERT_LE(out[2 * k], out[2 * k - 2]) << "falls, frame " << k;
    EXPECT_GT(out[2 * (c.frames - 2)], 0.0f);
    EXPECT_GT(out[2 * (c.frames / 2)], 0.25f * 0.5f * Mixer::kMasterGain) << "halfway, still well above silence";
    EXPECT_EQ(PeakOf(out, 2 * static_cast<size_t>(c.frames)), 0.0f);
  }
}

TEST(Mixer, AQuickSecondReleaseDoesNotCutTheFirstShort) {
  Mixer mixer;
  const int v = mixer.CreateVoice();
  mixer.SetClip(v, Constant(kRate, {0.5f}));
  mixer.SetLoop(v, true);
  mixer.SetAttack(v, 0.02f);  // so that a start is no step either
  mixer.SetRelease(v, 0.03f);
  mixer.Play(v);
  std::vector<float> out = Render(mixer, 2000);
  for (int step = 0; step < 4; ++step) {  // off, on, off, on 10 ms apart
    if (step % 2 == 0)
      mixer.Stop(v);
    else
      mixer.Play(v);
    std::vector<float> block = Render(mixer, 480);
    out.insert(out.end(), block.begin(), block.end());
  }
  EXPECT_LE(LargestStep(out, 0, out.size()), 0.01f) << "a release cut off clicks";
}

// ---- the bellows ----

TEST(Mixer, VoicesOnTheBellowsShareTheAir) {
  struct Case {
    int voices;
    bool bellows;
    int others = 0;  // voices beside them that are not on the bellows (a take's playback)
  };
  for (const Case c : {Case{1, true}, Case{2, true}, Case{10, true}, Case{39, true}, Case{10, false},
                       Case{2, true, 8}}) {
    SCOPED_TRACE(testing::Message() << c.voices << (c.bellows ? " on the bellows" : " on their own") << ", "
                                    << c.others << " others");
    Mixer mixer;
    auto clip = Constant(kRate, {0.01f});
    for (int i = 0; i < c.voices + c.others; ++i) {
      const int v = StartVoice(mixer, clip, 1.0f, /*loop=*/true);
      mixer.SetBellows(v, c.bellows && i < c.voices);
    }
    std::vector<float> out = Render(mixer, kRate / 2);
    // Only the voices on the bellows share its air: a playback beside the keys takes none.
    const float each = c.bellows ? std::pow(static_cast<float>(c.voices), -Mixer::kBellowsExponent) : 1.0f;
    EXPECT_NEAR(out.back(), Mixer::kMasterGain * 0.01f * (c.voices * each + c.others), 1e-4f * out.back());
  }
}

TEST(Mixer, BellowsGainGlidesWhenReedsOpenAndCountsNoReleasingOnes) {
  Mixer mixer;
  auto clip = Constant(kRate, {0.01f});
  std::vector<int> voices;
  for (int i = 0; i < 10; ++i) {
    voices.push_back(mixer.CreateVoice());
    mixer.SetClip(voices.back(), clip);
    mixer.SetLoop(voices.back(), true);
    mixer.SetBellows(voices.back(), true);
  }
  mixer.Play(voices[0]);
  Render(mixer, kRate / 4);
  for (int i = 1; i < 10; ++i) mixer.Play(voices[i]);
  std::vector<float> out = Render(mixer, kRate / 2);
  // From 10 x 0.01 at full air to 10 x 0.01 x 10^-k: smoothly, 95% of the way within
  // 50 to 100 ms.
  const float from = Mixer::kMasterGain * 0.1f, to = from * std::pow(10.0f, -Mixer::kBellowsExponent);
  int settled = -1;
  for (size_t k = 1; 2 * k < out.size(); ++k) {
    ASSERT_LE(out[2 * k], out[2 * k - 2] + 1e-7f) << "only falls, frame " << k;
    if (settled < 0 && out[2 * k] <= to + 0.05f * (from - to)) settled = static_cast<int>(k);
  }
  EXPECT_GE(settled, kRate * 50 / 1000);
  EXPECT_LE(settled, kRate * 100 / 1000);
  // A slide: one reed closes as the next opens. The air stays as it was.
  Mixer slide;
  const int a = StartVoice(slide, clip, 1.0f, true), b = slide.CreateVoice();
  slide.SetClip(b, clip);
  slide.SetLoop(b, true);
  for (int v : {a, b}) {
    slide.SetBellows(v, true);
    slide.SetRelease(v, 0.03f);
  }
  Render(slide, kRate / 4);
  slide.Stop(a);
  slide.Play(b);
  std::vector<float> during = Render(slide, kRate / 10);
  EXPECT_NEAR(PeakOf(during, 2 * 1440), Mixer::kMasterGain * 0.01f, 1e-6f) << "the new reed at full air";
}

// ---- the limiter ----

TEST(Mixer, TwentyFullScaleVoicesNeverClip) {
  struct Case {
    const char* name;
    std::shared_ptr<AudioClip> clip;
  };
  auto square = AudioClip::Create("square", kRate, 1, kRate);
  for (int i = 0; i < kRate; ++i) square->data()[i] = (i / 96) % 2 ? 1.0f : -1.0f;  // 250 Hz, +-1
  const Case cases[] = {{"dc", Constant(kRate, {1.0f})},
                        {"square", square},
                        {"sine", Sine(1000, kRate, 1.0, 1.0f)},
                        {"stereo", Constant(kRate, {1.0f, -1.0f})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mixer mixer;
    for (int i = 0; i < 20; ++i) StartVoice(mixer, c.clip, 1.0f, /*loop=*/true);
    std::vector<float> out = Render(mixer, kRate / 2);
    EXPECT_LE(PeakOf(out), 1.0f);
    // Held at the limiter's threshold, not clipped at full scale, and not muted.
    EXPECT_LE(PeakOf(out), Mixer::kLimiterCeiling + 1e-4f);
    EXPECT_GE(PeakOf(out, out.size() / 2), Mixer::kLimiterCeiling - 0.01f);
  }
}

// The limiter's levels as numbers, not as the constants they are written in (a test
// that reads the constant passes whatever its value): a loud chord is held just under
// 0.97, a sound below 0.8 passes untouched, one above it comes out lower.
TEST(Mixer, TheLimitersLevelsAreTheirNumbers) {
  {
    Mixer mixer;
    for (int i = 0; i < 20; ++i) StartVoice(mixer, Constant(kRate, {1.0f}), 1.0f, /*loop=*/true);
    std::vector<float> out = Render(mixer, kRate / 2);
    EXPECT_LE(PeakOf(out), 0.97f + 1e-4f) << "the loud chord's peak";
    EXPECT_GE(PeakOf(out, out.size() / 2), 0.96f) << "held at the ceiling, not far below";
  }
  const struct {
    float level;  // after the master gain
    float low, high;
  } cases[] = {{0.5f, 0.5f, 0.5f}, {0.79f, 0.79f, 0.79f}, {0.9f, 0.8f, 0.9f - 0.005f}, {1.5f, 0.9f, 0.97f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    Mixer mixer;
    StartVoice(mixer, Constant(kRate, {c.level / Mixer::kMasterGain}), 1.0f, /*loop=*/true);
    const float out = Render(mixer, 256).back();
    EXPECT_GE(out, c.low - 1e-5f);
    EXPECT_LE(out, c.high + 1e-5f);
  }
}

TEST(Mixer, LimiterReleasesSmoothlyAfterALoudChord) {
  Mixer mixer;
  auto loud = Constant(kRate, {1.0f});
  std::vector<int> voices;
  for (int i = 0; i < 19; ++i) voices.push_back(StartVoice(mixer, loud, 1.0f, true));
  StartVoice(mixer, Constant(4 * kRate, {0.5f}), 1.0f, true);
  Render(mixer, kRate / 4);
  for (int v : voices) mixer.Stop(v);
  std::vector<float> out = Render(mixer, 2 * kRate);
  // The remaining voice comes back up slowly and evenly to its own level.
  const size_t settle = 2 * (kLatency + Mixer::kDeclickFrames + 64);
  for (size_t i = settle + 2; i < out.size(); i += 2) {
    ASSERT_GE(out[i], out[i - 2] - 1e-6f) << "release only rises, frame " << i / 2;
    ASSERT_LE(out[i] - out[i - 2], 1e-3f) << "release is smooth, frame " << i / 2;
  }
  EXPECT_LT(out[settle], 0.2f) << "the gain was still down right after the chord";
  EXPECT_FLOAT_EQ(out.back(), 0.5f * Mixer::kMasterGain) << "back to transparent";
}

TEST(Mixer, OneOrTwoOrdinaryVoicesPassUntouched) {
  struct Case {
    int voices;
    float amplitude;
  };
  for (const Case c : {Case{1, 0.6f}, Case{1, 1.0f}, Case{2, 0.5f}}) {
    SCOPED_TRACE(testing::Message() << c.voices << " x " << c.amplitude);
    auto clip = Sine(523.25, kRate, 1.0, c.amplitude);
    Mixer mixer;
    for (int i = 0; i < c.voices; ++i) StartVoice(mixer, clip);
    std::vector<float> out = Render(mixer, kRate / 2);
    for (int i = 0; i < kLatency; ++i) ASSERT_EQ(out[2 * i], 0.0f);
    for (int i = 0; i + kLatency < kRate / 2; ++i) {
      const float expected = Mixer::kMasterGain * c.voices * clip->data()[i];
      ASSERT_NEAR(out[2 * (i + kLatency)], expected, 1e-6f) << "frame " << i;
      ASSERT_EQ(out[2 * (i + kLatency)], out[2 * (i + kLatency) + 1]);
    }
  }
}

// Below the knee nothing changes; above it the output still grows with the input but
// bends smoothly (no corner at the knee) and never passes the ceiling.
TEST(Mixer, LimiterBendsSoftlyAboveTheKnee) {
  float last = 0;
  for (float level = 0.7f; level <= 2.5f; level += 0.02f) {
    SCOPED_TRACE(level);
    Mixer mixer;
    StartVoice(mixer, Constant(kRate, {level / Mixer::kMasterGain}), 1.0f, /*loop=*/true);
    const float out = Render(mixer, 256).back();
    if (level <= Mixer::kLimiterKnee) {
      EXPECT_FLOAT_EQ(out, level);
    }
    EXPECT_GE(out, last - 1e-6f);
    EXPECT_LE(out, Mixer::kLimiterCeiling);
    if (level > Mixer::kLimiterKnee && level < Mixer::kLimiterKnee + 0.03f) {
      EXPECT_NEAR(out, level, 0.005f) << "a corner";
    }
    last = out;
  }
}

TEST(Mixer, BrokenSamplesBecomeSilenceNotNoise) {
  auto clip = Constant(4800, {0.5f});
  clip->data()[100] = std::numeric_limits<float>::quiet_NaN();
  clip->data()[200] = std::numeric_limits<float>::infinity();
  Mixer mixer;
  StartVoice(mixer, clip);
  StartVoice(mixer, Constant(4800, {0.25f}));
  std::vector<float> out = Render(mixer, 4800);
  for (float s : out) ASSERT_TRUE(std::isfinite(s) && std::fabs(s) <= 1.0f);
  EXPECT_NEAR(out[2 * 2000], 0.75f * Mixer::kMasterGain, 1e-6f) << "the rest plays on";
}

// ---- clip lifetime ----

TEST(Mixer, ReplacedClipLivesUntilTheAudioSideLetsGo) {
  enum class How { SetClip, Destroy };
  for (How how : {How::SetClip, How::Destroy}) {
    SCOPED_TRACE(how == How::SetClip ? "SetClip" : "DestroyVoice");
    Mixer mixer;
    auto first = Sine(440, kRate, 1.0, 0.5f);
    std::weak_ptr<AudioClip> watch = first;
    const int v = StartVoice(mixer, std::move(first));
    Render(mixer, 512);
    if (how == How::SetClip)
      mixer.SetClip(v, Sine(220, kRate, 1.0, 0.5f));
    else
      mixer.DestroyVoice(v);
    mixer.CollectGarbage();
    EXPECT_FALSE(watch.expired()) << "the audio side has not seen the change yet";
    Render(mixer, 16);
    mixer.CollectGarbage();
    EXPECT_FALSE(watch.expired()) << "still fading out";
    Render(mixer, Mixer::kDeclickFrames);
    mixer.CollectGarbage();
    EXPECT_TRUE(watch.expired());
  }
}

TEST(Mixer, ClipOfASilentVoiceIsFreedAfterOneRender) {
  Mixer mixer;
  auto clip = Sine(440, kRate, 1.0, 0.5f);
  std::weak_ptr<AudioClip> watch = clip;
  const int v = mixer.CreateVoice();
  mixer.SetClip(v, std::move(clip));
  mixer.SetClip(v, nullptr);
  mixer.CollectGarbage();
  EXPECT_FALSE(watch.expired());
  Render(mixer, 1);
  mixer.CollectGarbage();
  EXPECT_TRUE(watch.expired());
}

// ---- voice ids ----

TEST(Mixer, VoiceIdsRunOutAndComeBack) {
  Mixer mixer;
  std::vector<int> ids;
  for (int i = 0; i < Mixer::kMaxVoices; ++i) ids.push_back(mixer.CreateVoice());
  EXPECT_EQ(std::count(ids.begin(), ids.end(), -1), 0);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
  EXPECT_EQ(mixer.CreateVoice(), -1);

  mixer.SetClip(ids[7], Constant(100000, {0.5f}));
  mixer.Play(ids[7]);
  mixer.DestroyVoice(ids[7]);
  EXPECT_FALSE(mixer.IsPlaying(ids[7]));
  const int again = mixer.CreateVoice();
  EXPECT_EQ(again, ids[7]);
  EXPECT_FALSE(mixer.IsPlaying(again)) << "a reused id starts silent";
  std::vector<float> out = Render(mixer, 2048);
  EXPECT_EQ(PeakOf(out, 2 * (kLatency + Mixer::kDeclickFrames)), 0.0f) << "the old owner's sound is gone";
  mixer.DestroyVoice(-1);  // ignored
  mixer.DestroyVoice(Mixer::kMaxVoices);
}

// ---- commands beyond the ring ----

TEST(Mixer, NoCommandIsLostWhenTheRingIsFull) {
  Mixer mixer;
  const int v = mixer.CreateVoice();
  mixer.SetClip(v, Constant(100000, {1.0f}));
  for (int i = 0; i < 20000; ++i) {
    mixer.SetVolume(v, (i % 100) / 100.0f);
    mixer.Play(v);
    mixer.Stop(v);
  }
  mixer.SetVolume(v, 0.5f);
  mixer.Play(v);
  EXPECT_TRUE(mixer.IsPlaying(v));
  std::vector<float> out;
  for (int i = 0; i < 20; ++i) {  // the overflow reaches the ring frame by frame
    std::vector<float> block = Render(mixer, 800);
    out.insert(out.end(), block.begin(), block.end());
    mixer.CollectGarbage();
  }
  EXPECT_TRUE(mixer.IsPlaying(v));
  EXPECT_FLOAT_EQ(out.back(), 0.5f * Mixer::kMasterGain) << "the last volume and the last Play won";
}

// ---- slicing ----

TEST(Mixer, OutputDoesNotDependOnRenderSizes) {
  auto run = [](const std::vector<int>& sizes) {
    Mixer mixer;
    const int a = StartVoice(mixer, Sine(330, 44100, 0.5, 0.7f), 1.05f);
    const int b = StartVoice(mixer, Sine(220, kRate, 0.2, 0.7f, 2), 0.9f, /*loop=*/true);
    const int c = StartVoice(mixer, Constant(3000, {1.0f}), 1.3f);
    std::vector<float> out;
    size_t next = 0;
    auto renderUntil = [&](int total) {
      for (int done = static_cast<int>(out.size() / 2); done < total;) {
        const int n = std::min(sizes[next++ % sizes.size()], total - done);
        std::vector<float> block = Render(mixer, n);
        out.insert(out.end(), block.begin(), block.end());
        done += n;
      }
    };
    renderUntil(6000);
    mixer.SetVolume(b, 0.3f);
    renderUntil(24000);
    (void)a;
    (void)c;
    return out;
  };
  const std::vector<float> reference = run({6000});
  for (const std::vector<int>& sizes : {std::vector<int>{1}, {7, 31}, {256}, {257, 800, 1}, {800}, {1024, 3}}) {
    const std::vector<float> sliced = run(sizes);
    ASSERT_EQ(sliced.size(), reference.size());
    for (size_t i = 0; i < reference.size(); ++i)
      ASSERT_NEAR(sliced[i], reference[i], 1e-5f) << "slices of " << sizes[0] << ", sample " << i;
  }
}

// The desktop arrangement: Render on its own thread while the main thread plays keys,
// swaps clips and collects garbage. Run under the thread sanitizer this shows any
// state the two sides share outside the ring and the atomics.
TEST(Mixer, MainAndAudioThreadsMeetOnlyThroughTheHandOff) {
  Mixer mixer;
  std::atomic<bool> done{false};
  std::atomic<bool> outOfRange{false};
  std::thread audio([&] {
    std::vector<float> out(2 * 256);
    while (!done.load()) {
      mixer.Render(out.data(), 256);
      for (float s : out)
        if (!(std::fabs(s) <= 1.0f)) outOfRange = true;
    }
  });
  std::vector<int> voices;
  for (int i = 0; i < 24; ++i) voices.push_back(mixer.CreateVoice());
  std::vector<std::weak_ptr<AudioClip>> dropped;
  for (int round = 0; round < 3000; ++round) {
    const int v = voices[round % voices.size()];
    switch (round % 5) {
      case 0: {
        auto clip = Sine(200 + round % 700, kRate, 0.05, 1.0f);
        dropped.push_back(clip);
        mixer.SetClip(v, std::move(clip));
        mixer.Play(v);
        break;
      }
      case 1: mixer.SetPitch(v, 0.5f + (round % 30) * 0.05f); break;
      case 2: mixer.Stop(v); break;
      case 3: mixer.Play(v); break;
      case 4: mixer.SetVolume(v, (round % 10) / 9.0f); break;
    }
    (void)mixer.IsPlaying(v);
    if (round % 7 == 0) mixer.CollectGarbage();
    if (round % 200 == 0) {
      mixer.DestroyVoice(v);
      EXPECT_EQ(mixer.CreateVoice(), v);
    }
    if (round % 50 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  for (int v : voices) mixer.SetClip(v, nullptr);
  // Once the audio side has taken in the last commands and finished its fades, every
  // replaced clip is freed.
  auto allFreed = [&] {
    mixer.CollectGarbage();
    return std::all_of(dropped.begin(), dropped.end(), [](const auto& w) { return w.expired(); });
  };
  for (int wait = 0; wait < 10000 && !allFreed(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  done = true;
  audio.join();
  EXPECT_FALSE(outOfRange.load());
  EXPECT_TRUE(allFreed());
}

TEST(Mixer, OddPitchesAreClampedNotObeyed) {
  for (float pitch : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e9f}) {
    SCOPED_TRACE(pitch);
    Mixer mixer;
    const int v = StartVoice(mixer, Constant(1000, {0.5f}), pitch);
    std::vector<float> out = Render(mixer, 256);
    for (float s : out) ASSERT_TRUE(std::isfinite(s));
    (void)v;
  }
}

// ---- the whole mix against a plain one ----

// Every key at pitch 1.05 on the bellows, from 16-bit clips and from the float clips the
// WAV reader makes of the same samples: the same bits. And both within a thirtieth of
// a 16-bit step of the plainest mix there is (each frame of each voice interpolated on
// its own, the bellows gain and the limiter stepped frame by frame), so the vector
// loops, the list of sounding voices and the bellows' closed form change nothing one
// could hear.
TEST(Mixer, ThirtyNineKeysSoundAsAPlainFrameByFrameMix) {
  constexpr int kVoices = 39, kFrames = kRate / 2;
  std::vector<std::shared_ptr<AudioClip>> ints, floats;
  for (int k = 0; k < kVoices; ++k) {
    const int frames = 9000 + 37 * k;
    auto i16 = AudioClip::CreateForOverwrite("i", frames, 1, kRate, engine::SampleFormat::Int16);
    auto f32 = AudioClip::Create("f", frames, 1, kRate);
    for (int i = 0; i < frames; ++i) {
      const double t = static_cast<double>(i) / frames;
      i16->pcm16()[i] = static_cast<int16_t>(std::lround(9000 * std::sin(2 * std::numbers::pi * (k + 3) * t)));
      f32->data()[i] = i16->pcm16()[i] * (1.0f / 32768);
    }
    ints.push_back(i16);
    floats.push_back(f32);
  }
  auto play = [&](const std::vector<std::shared_ptr<AudioClip>>& clips) {
    Mixer mixer;
    for (const auto& clip : clips) {
      const int v = StartVoice(mixer, clip, 1.05f, /*loop=*/true);
      mixer.SetBellows(v, true);
    }
    std::vector<float> out;
    for (int done = 0; done < kFrames; done += 800) {
      std::vector<float> block = Render(mixer, 800);
      out.insert(out.end(), block.begin(), block.end());
    }
    return out;
  };
  const std::vector<float> fromInts = play(ints), fromFloats = play(floats);
  ASSERT_EQ(fromInts.size(), fromFloats.size());
  EXPECT_EQ(std::memcmp(fromInts.data(), fromFloats.data(), fromInts.size() * sizeof(float)), 0);

  // The plain mix.
  const uint64_t step = static_cast<uint64_t>(static_cast<double>(1.05f) * 4294967296.0 + 0.5);
  std::vector<uint64_t> pos(kVoices, 0);
  const float target = std::pow(static_cast<float>(kVoices), -Mixer::kBellowsExponent);
  // The bellows glide in double precision: a float one-pole gathers its roundings over
  // the thousand-odd frames of its time constant.
  const double glide = 1.0 - std::exp(-1.0 / (static_cast<double>(Mixer::kBellowsGlideSeconds) * kRate));
  const float release = std::exp(-1.0f / (Mixer::kLimiterReleaseSeconds * kRate));
  const float knee = Mixer::kLimiterKnee, range = Mixer::kLimiterCeiling - Mixer::kLimiterKnee;
  double bellows = 1;
  float env = 0, worst = 0;
  for (int t = 0; t < kFrames; ++t) {
    float sum = 0;
    for (int k = 0; k < kVoices; ++k) {
      const float* d = floats[static_cast<size_t>(k)]->data();
      const uint64_t frames = static_cast<uint64_t>(floats[static_cast<size_t>(k)]->frames());
      const uint64_t i = pos[k] >> 32;
      const float a = d[i], b = d[i + 1 < frames ? i + 1 : 0];
      const float f = static_cast<float>(static_cast<uint32_t>(pos[k]) >> 8) / 16777216.0f;
      sum += a + (b - a) * f;
      pos[k] = (pos[k] + step) % (frames << 32);
    }
    bellows += (target - bellows) * glide;
    const float x = static_cast<float>(Mixer::kMasterGain * bellows * sum);
    env = std::max(std::fabs(x), env * release);
    const float g = env > knee ? (knee + range * (env - knee) / (range + env - knee)) / env : 1.0f;
    const float expected = std::clamp(x * g, -1.0f, 1.0f);
    worst = std::max(worst, std::fabs(fromInts[2 * static_cast<size_t>(t)] - expected));
    ASSERT_EQ(fromInts[2 * static_cast<size_t>(t)], fromInts[2 * static_cast<size_t>(t) + 1]);
  }
  EXPECT_LT(worst, 1e-6f) << "largest difference from the plain mix (a thirtieth of a 16-bit step)";
  EXPECT_GT(PeakOf(fromInts), 0.9f) << "loud enough that the limiter works";
}

}  // namespace
