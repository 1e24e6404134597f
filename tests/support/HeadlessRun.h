// Test helpers for running the built app headless and reading what it played.
#pragma once

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "support/Subprocess.h"

namespace test_support {

// Runs build/sonaris with the arguments; the exit status, or -1.
inline int RunSonaris(const std::vector<std::string>& args) {
  std::vector<std::string> argv{std::string(SONARIS_BINARY_DIR) + "/sonaris"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProcess(argv, {}, 300).status;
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
