// What reaches --audio-out: a held C4 sounds its fundamental, and a released key is
// silent at once (no tail beyond the mixer's few-millisecond declick).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "platform/audio/WavFile.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

int RunSonaris(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string exe = std::string(SONARIS_BINARY_DIR) + "/sonaris";
  argv.push_back(exe.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Strongest frequency between lo and hi Hz, by a fine DFT scan of the left channel.
double PeakFrequency(const engine::AudioClip& clip, int from, int count, double lo, double hi) {
  const float* d = clip.data();
  const int ch = clip.channels();
  double best = 0, bestF = 0;
  for (double f = lo; f <= hi; f += 0.05) {
    double re = 0, im = 0, w = 2 * std::numbers::pi * f / clip.frequency();
    for (int i = 0; i < count; ++i) {
      double win = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (count - 1));
      double v = d[static_cast<size_t>(from + i) * ch] * win;
      re += v * std::cos(w * i);
      im -= v * std::sin(w * i);
    }
    double mag = re * re + im * im;
    if (mag > best) {
      best = mag;
      bestF = f;
    }
  }
  return bestF;
}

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
  double f = PeakFrequency(out, heldFrom, 48000, 250, 275);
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
