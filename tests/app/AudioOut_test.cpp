// What reaches --audio-out: a held C4 sounds its fundamental, and a released key is
// silent at once (no tail beyond the mixer's few-millisecond declick).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "platform/audio/WavFile.h"
#include "support/HeadlessRun.h"

namespace {
namespace fs = std::filesystem;

using test_support::PeakFrequency;
using test_support::RunSonaris;

TEST(AudioOutTest, HeldC4SoundsItsFundamentalAndStopsOnRelease) {
  fs::path dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / "audio-out";
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    std::ofstream s(dir / "c4.scenario");
    s << "start\nframes 3\ntouch 1 down C4\nseconds 2\ntouch 1 up\nseconds 0.5\n";
  }
  ASSERT_EQ(RunSonaris({"--headless", (dir / "c4.scenario").string(), "--data-dir", (dir / "data").string(),
                        "--audio-out", (dir / "out.wav").string()}),
            0);
  auto loaded = engine::LoadWav((dir / "out.wav").string(), "out");
  ASSERT_TRUE(loaded.clip) << loaded.error;
  const engine::AudioClip& out = *loaded.clip;
  EXPECT_EQ(out.frequency(), 48000);
  EXPECT_EQ(out.channels(), 2);
  // 3 frames + 120 held + 30 after, 800 output frames each.
  EXPECT_EQ(out.frames(), 153 * 800);

  const int heldFrom = 4 * 800 + 24000;  // half a second into the hold
  double f = PeakFrequency(out, heldFrom, 48000, 250, 275, 0.05);
  EXPECT_NEAR(1200 * std::log2(f / 261.6256), 0, 3.0) << f;

  // The release frame is the 124th; 10 ms after its start the key must be silent.
  const int releasedAt = 123 * 800;  // first sample of the release frame
  double tail = 0;
  for (int i = releasedAt + 480; i < out.frames(); ++i) tail = std::max(tail, double(std::fabs(out.data()[i * 2])));
  EXPECT_LT(tail, 1e-4);
  double held = 0;
  for (int i = heldFrom; i < heldFrom + 4800; ++i) held = std::max(held, double(std::fabs(out.data()[i * 2])));
  EXPECT_GT(held, 0.1);
}

}  // namespace
