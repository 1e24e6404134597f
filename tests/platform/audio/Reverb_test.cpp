// The reverb on its own and as the mixer's stage before the limiter: off changes not a
// bit, a hall rings and then falls to exact silence (no denormals in a long decay),
// changing its kind or level glides without a click, and the limiter still holds the
// output inside full scale with the wettest hall. The master volume glides the same way.
#include "platform/audio/Reverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/Mixer.h"

namespace {
using engine::Mixer;
using engine::Reverb;
constexpr int kRate = Reverb::kSampleRate;

TEST(Reverb, OffLeavesEveryFrameAsItIs) {
  Reverb r;
  for (int i = 0; i < 1000; ++i) {
    float l = std::sin(0.01f * i), rr = -0.5f * l;
    const float l0 = l, r0 = rr;
    r.ProcessFrame(l, rr);
    ASSERT_EQ(l, l0);
    ASSERT_EQ(rr, r0);
  }
  EXPECT_TRUE(r.Idle());
}

TEST(Reverb, AHallRingsThenFallsToExactSilence) {
  for (Reverb::Kind kind : {Reverb::Kind::Room, Reverb::Kind::Hall}) {
    Reverb r;
    r.Set(kind, 1.0f);
    // A short burst, once the wet level has glided in.
    double tail = 0;
    int lastSound = 0;
    for (int i = 0; i < 30 * kRate; ++i) {
      float in = (i >= kRate / 10 && i < kRate / 10 + 480) ? 0.5f * std::sin(0.05f * static_cast<float>(i)) : 0.0f;
      float l = in, rr = in;
      r.ProcessFrame(l, rr);
      if (i > kRate / 10 + 480 + kRate / 10 && i < kRate) tail += static_cast<double>(l) * l;
      if (l != 0.0f || rr != 0.0f) lastSound = i;
      ASSERT_FALSE(std::fpclassify(l) == FP_SUBNORMAL || std::fpclassify(rr) == FP_SUBNORMAL) << "at " << i;
    }
    EXPECT_GT(tail, 1e-6) << "the burst rings on after it ended";
    EXPECT_LT(lastSound, 29 * kRate) << "the tail ends in exact zeros";
  }
}

// The largest step between neighbouring samples in the 50 ms after each switch of kind
// or level is no larger than that of the steady sound on either side of it.
TEST(Reverb, SwitchingGlidesWithoutAClick) {
  Reverb r;
  const float w = 2 * std::numbers::pi_v<float> * 220 / kRate;
  const std::pair<Reverb::Kind, float> steps[] = {{Reverb::Kind::Hall, 1}, {Reverb::Kind::Room, 0.3f},
                                                   {Reverb::Kind::Off, 0.3f}, {Reverb::Kind::Hall, 0.6f},
                                                   {Reverb::Kind::Hall, 0.1f}, {Reverb::Kind::Room, 1}};
  constexpr int kSegment = kRate / 2;
  std::vector<float> out;
  for (int s = 0; s < 6; ++s) {
    r.Set(steps[s].first, steps[s].second);
    for (int i = 0; i < kSegment; ++i) {
      float l = 0.3f * std::sin(w * static_cast<float>(static_cast<int>(out.size())));
      float rr = l;
      r.ProcessFrame(l, rr);
      out.push_back(l);
    }
  }
  auto largestStep = [&](size_t from, size_t to) {
    float m = 0;
    for (size_t i = from + 1; i < to; ++i) m = std::max(m, std::fabs(out[i] - out[i - 1]));
    return m;
  };
  for (int s = 1; s < 6; ++s) {
    const size_t at = static_cast<size_t>(s) * kSegment;
    const float steady = std::max(largestStep(at - kSegment / 2, at), largestStep(at + kSegment / 2, at + kSegment));
    // A click (a jump of the wet sound) would be tens of times the steady step.
    EXPECT_LE(largestStep(at, at + kRate / 20), steady * 1.5f) << "switch " << s;
  }
}

TEST(Reverb, TheLimiterStaysLastWithTheWettestHall) {
  Mixer mixer;
  auto clip = engine::AudioClip::Create("loud", kRate, 1, kRate);
  for (int i = 0; i < kRate; ++i) clip->data()[i] = (i / 60) % 2 ? 0.9f : -0.9f;
  std::vector<int> voices;
  for (int v = 0; v < 20; ++v) {
    voices.push_back(mixer.CreateVoice());
    mixer.SetClip(voices.back(), clip);
    mixer.SetLoop(voices.back(), true);
    mixer.Play(voices.back());
  }
  mixer.SetReverb(Reverb::Kind::Hall, 1);
  std::vector<float> out(2 * 4800);
  float peak = 0;
  for (int block = 0; block < 40; ++block) {
    mixer.Render(out.data(), 4800);
    for (float x : out) peak = std::max(peak, std::fabs(x));
  }
  EXPECT_LE(peak, Mixer::kLimiterCeiling);
}

TEST(Mixer, MasterVolumeGlidesAndFullVolumeChangesNothing) {
  auto tone = engine::AudioClip::Create("tone", kRate, 1, kRate);
  for (int i = 0; i < kRate; ++i) tone->data()[i] = 0.2f * std::sin(0.05f * static_cast<float>(i));
  Mixer plain, full;
  for (Mixer* m : {&plain, &full}) {
    const int v = m->CreateVoice();
    m->SetClip(v, tone);
    m->Play(v);
  }
  full.SetMasterVolume(1);
  std::vector<float> a(2 * 4800), b(2 * 4800);
  plain.Render(a.data(), 4800);
  full.Render(b.data(), 4800);
  EXPECT_EQ(a, b) << "100 % is the level as mixed, bit for bit";

  full.SetMasterVolume(0.25f);
  full.Render(b.data(), 4800);
  plain.Render(a.data(), 4800);
  float worst = 0;
  for (size_t i = 2; i < b.size(); i += 2) worst = std::max(worst, std::fabs(b[i] - b[i - 2]));
  EXPECT_LE(worst, 0.2f * 0.05f * Mixer::kMasterGain * 1.01f) << "no step: the gain glides";
  const float quarter = std::fabs(a[b.size() - 2]) * 0.25f;
  EXPECT_NEAR(std::fabs(b[b.size() - 2]), quarter, 0.002f);
}

}  // namespace
