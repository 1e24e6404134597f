// Test helpers for running the built app headless and reading what it played.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/WavFile.h"
#include "support/Subprocess.h"

namespace test_support {

// Runs build/sonaris with the arguments; the exit status, or -1.
inline int RunSonaris(const std::vector<std::string>& args) {
  std::vector<std::string> argv{std::string(SONARIS_BINARY_DIR) + "/sonaris"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProcess(argv, {}, 300).status;
}

// Plays `scenario` (a scenario file's text) headless and returns what the speakers
// played, or null with a failure when the run or its sound file failed. The run's files
// go to `dir` (made when missing) under `name`: NAME.scenario, NAME-data/ and NAME.wav.
inline std::shared_ptr<engine::AudioClip> PlayScenario(const std::filesystem::path& dir, const std::string& name,
                                                       const std::string& scenario) {
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / (name + ".scenario"), out = dir / (name + ".wav");
  std::ofstream(file) << scenario;
  std::filesystem::remove(out);
  EXPECT_EQ(RunSonaris({"--headless", file.string(), "--data-dir", (dir / (name + "-data")).string(), "--audio-out",
                        out.string()}),
            0)
      << name;
  auto loaded = engine::LoadWav(out.string(), name);
  EXPECT_TRUE(loaded.clip) << name << ": " << loaded.error;
  return loaded.clip;
}

// Strongest frequency between lo and hi Hz (in steps of `step`) over `count` frames of
// the clip's first channel from frame `from`, by a Hann-windowed DFT scan.
inline double PeakFrequency(const engine::AudioClip& clip, int from, int count, double lo, double hi,
                            double step = 0.1) {
  const float* d = clip.data();
  const int ch = clip.channels();
  double best = 0, bestF = 0;
  for (double f = lo; f <= hi; f += step) {
    double re = 0, im = 0, w = 2 * std::numbers::pi * f / clip.frequency();
    for (int i = 0; i < count; ++i) {
      double win = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (count - 1));
      double v = d[static_cast<size_t>(from + i) * ch] * win;
      re += v * std::cos(w * i);
      im -= v * std::sin(w * i);
    }
    if (re * re + im * im > best) {
      best = re * re + im * im;
      bestF = f;
    }
  }
  return bestF;
}

}  // namespace test_support
