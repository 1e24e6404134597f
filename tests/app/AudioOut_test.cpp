// What reaches --audio-out: a held C4 sounds its fundamental, and a released key rings
// down briefly, as a free reed does when its pallet closes (15 to 40 ms), then is silent;
// and the demo comes out the same whichever of the mixer's loops runs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

#include "platform/audio/MixKernels.h"
#include "support/HeadlessRun.h"

namespace {
namespace fs = std::filesystem;

using test_support::PeakFrequency;
using test_support::PlayScenario;

TEST(AudioOutTest, HeldC4SoundsItsFundamentalAndStopsOnRelease) {
  const fs::path dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / "audio-out";
  fs::remove_all(dir);
  auto played = PlayScenario(dir, "c4", "start\nframes 3\ntouch 1 down C4\nseconds 2\ntouch 1 up\nseconds 0.5\n");
  ASSERT_TRUE(played);
  const engine::AudioClip& out = *played;
  EXPECT_EQ(out.frequency(), 48000);
  EXPECT_EQ(out.channels(), 2);
  // 3 frames + 120 held + 30 after, 800 output frames each.
  EXPECT_EQ(out.frames(), 153 * 800);

  const int heldFrom = 4 * 800 + 24000;  // half a second into the hold
  double f = PeakFrequency(out, heldFrom, 48000, 250, 275, 0.05);
  EXPECT_NEAR(1200 * std::log2(f / 261.6256), 0, 3.0) << f;

  // The release frame is the 124th: 15 ms after its start the key still rings, 40 ms
  // after it the key is silent.
  const int releasedAt = 123 * 800;  // first sample of the release frame
  auto peak = [&](int from, int to) {
    double p = 0;
    for (int i = from; i < to; ++i) p = std::max(p, double(std::fabs(out.data()[i * 2])));
    return p;
  };
  const double held = peak(heldFrom, heldFrom + 4800);
  EXPECT_GT(held, 0.1);
  EXPECT_GT(peak(releasedAt + 720, releasedAt + 960), 0.2 * held) << "no ring-down";
  EXPECT_LT(peak(releasedAt + 1920, out.frames()), 1e-4) << "still sounding 40 ms after the release";
}

}  // namespace

// The mixer's wider loops (AVX2, AVX-512, picked by the processor) give the portable
// loop's bits, so the demo's phrase comes out the same to the byte through each set the
// machine runs.
TEST(AudioOutTest, TheDemoSoundsTheSameThroughEveryLoopOfTheMixer) {
  fs::path dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / "audio-out-loops";
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto render = [&](const std::string& loops) {
    const fs::path wav = dir / (loops + ".wav");
    const auto run = test_support::RunProcess(
        {std::string(SONARIS_BINARY_DIR) + "/sonaris", "--headless", std::string(SONARIS_SOURCE_DIR) + "/demo/phrase.scenario",
         "--data-dir", (dir / ("data-" + loops)).string(), "--audio-out", wav.string()},
        {{"MIXER_LOOPS", loops}}, 120);
    EXPECT_EQ(run.status, 0) << loops;
    std::ifstream in(wav, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  };
  const std::vector<char> portable = render("portable");
  ASSERT_GT(portable.size(), 44u);
  for (const engine::mixing::MonoLoops& loops : engine::mixing::AvailableMonoLoops()) {
    const std::vector<char> out = render(loops.name);
    EXPECT_TRUE(out == portable) << loops.name << " differs from the portable loop";
  }
}
