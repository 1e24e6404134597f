// The mixer's vector loops against their scalar reference, bit for bit: every set this
// machine runs (the portable four-lane one, and AVX2 and AVX-512 where there are), float
// and 16-bit samples, pitches from far below to far above 1 (up to the largest step a
// voice can take), phases that land anywhere in a frame, every length around the four-,
// eight- and sixteen-frame steps, gains that rise and fall.
#include "platform/audio/MixKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace engine::mixing;

template <class T>
void ExpectSameBits(const std::vector<T>& clip, const char* what) {
  struct Case {
    double pitch;
    float g, dg;
  };
  const Case cases[] = {{0.3, 1.0f, 0.0f},       {1.0, 0.5f, 0.0f},       {1.05, 1.0f, -1.0f / 240},
                        {1.05, 0.0f, 0.001f},     {1.9999, 0.7f, 0.0001f}, {3.7, 0.25f, -0.0003f},
                        {2.0, 0.5f, 0.0f},         {0.0000001, 1.0f, 0.0f}, {64.0 * 48000 / 8000, 0.5f, 0.0f}};
  std::mt19937_64 random(7);
  for (const MonoLoops& loops : AvailableMonoLoops()) {
    for (const Case& c : cases) {
      const uint64_t step = std::max<uint64_t>(1, static_cast<uint64_t>(c.pitch * 4294967296.0));
      for (int n = 1; n <= 53; ++n) {
        const uint64_t room = (static_cast<uint64_t>(clip.size() - 2) << 32) - static_cast<uint64_t>(n) * step;
        const uint64_t pos = random() % room;  // any phase, fraction included
        std::vector<float> fast(static_cast<size_t>(n), 0.125f), slow = fast;
        loops(clip.data(), pos, step, n, c.g, c.dg, fast.data());
        MixMonoScalar(clip.data(), pos, step, n, c.g, c.dg, slow.data());
        ASSERT_EQ(std::memcmp(fast.data(), slow.data(), fast.size() * sizeof(float)), 0)
            << loops.name << ", " << what << ": pitch " << c.pitch << ", " << n << " frames";
      }
    }
  }
}

TEST(MixKernels, EveryVectorLoopGivesTheScalarLoopsBits) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> any(-32768, 32767);
  std::vector<int16_t> ints(40000);  // room for 53 frames at the largest step
  std::vector<float> floats(40000);
  for (size_t i = 0; i < ints.size(); ++i) {
    ints[i] = static_cast<int16_t>(i < 8 ? (i % 2 ? 32767 : -32768) : any(random));  // full scale too
    floats[i] = static_cast<float>(any(random)) / 32768.0f;
  }
  ExpectSameBits(ints, "16-bit");
  ExpectSameBits(floats, "float");
}

// A 16-bit clip sounds as the float clip the WAV reader would have made of it.
TEST(MixKernels, SixteenBitSamplesReadAsTheirFloats) {
  std::vector<int16_t> ints = {-32768, -1, 0, 1, 12345, 32767, -20000, 7};
  std::vector<float> floats;
  for (int16_t s : ints) floats.push_back(s * (1.0f / 32768));
  const uint64_t step = static_cast<uint64_t>(0.77 * 4294967296.0);
  std::vector<float> a(8, 0.0f), b(8, 0.0f);
  MixMono(ints.data(), 123456789, step, 8, 0.9f, 0.01f, a.data());
  MixMono(floats.data(), 123456789, step, 8, 0.9f, 0.01f, b.data());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

}  // namespace
