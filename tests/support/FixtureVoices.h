// 39 short reed-like tones written as WAV files, so the window and screenshot tests do
// not depend on the voice generator.
#pragma once

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "base/AppData.h"
#include "platform/audio/WavFile.h"

namespace desktop_test {

inline std::string WriteFixtureVoices(const std::string& dir) {
  std::filesystem::create_directories(dir);
  const int rate = 48000, frames = rate / 2;
  std::vector<float> samples(static_cast<size_t>(frames));
  int n = 0;
  for (const auto& name : OV::AppData::ALL_KEY_NAMES) {
    double f = 130.81 * std::pow(2.0, n++ / 12.0);
    for (int i = 0; i < frames; ++i) {
      double t = static_cast<double>(i) / rate;
      samples[static_cast<size_t>(i)] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * f * t) + 0.1 * std::sin(4 * std::numbers::pi * f * t));
    }
    engine::WavWriter w;
    if (!w.Open(dir + "/" + name + ".wav", 1, rate)) return "";
    w.Write(samples.data(), samples.size());
    if (!w.Close()) return "";
  }
  return dir;
}

}  // namespace desktop_test
