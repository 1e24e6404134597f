// Test helpers for measuring sound: the frequency of the strongest spectral peak in a
// band (a Hann-windowed, zero-padded FFT with interpolation on the log magnitude), the
// level of each harmonic, the magnitude at one frequency (Goertzel), and over time a
// level envelope, its deepest dip and the largest step from one sample to the next.
// Sound is read as `count` samples every `stride` floats (2 for the left channel of a
// stereo clip).
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <cstddef>
#include <vector>

namespace audio_test {

inline void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2 * std::numbers::pi / static_cast<double>(len);
    const std::complex<double> w(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk(1);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wk *= w;
      }
    }
  }
}

// Magnitudes of bins 0 .. fftSize/2 of `count` samples taken every `stride`.
inline std::vector<double> Spectrum(const float* x, size_t count, size_t stride, size_t fftSize) {
  std::vector<std::complex<double>> a(fftSize);
  for (size_t i = 0; i < count && i < fftSize; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count - 1));
    a[i] = x[i * stride] * w;
  }
  Fft(a);
  std::vector<double> mag(fftSize / 2 + 1);
  for (size_t i = 0; i < mag.size(); ++i) mag[i] = std::abs(a[i]);
  return mag;
}

struct Peak {
  double frequency = 0;
  double magnitude = 0;
};

inline Peak StrongestPeak(const std::vector<double>& mag, double rate, double lo, double hi) {
  const size_t fftSize = (mag.size() - 1) * 2;
  const double binHz = rate / static_cast<double>(fftSize);
  size_t best = 0;
  for (size_t i = std::max<size_t>(1, static_cast<size_t>(lo / binHz)); i + 1 < mag.size() && i * binHz <= hi; ++i) {
    if (best == 0 || mag[i] > mag[best]) best = i;
  }
  if (best == 0) return {};
  const double l = std::log(mag[best - 1] + 1e-300), c = std::log(mag[best] + 1e-300),
               r = std::log(mag[best + 1] + 1e-300);
  const double denom = l - 2 * c + r;
  const double shift = denom != 0 ? 0.5 * (l - r) / denom : 0;
  return {(static_cast<double>(best) + shift) * binHz, mag[best]};
}

inline double Cents(double f, double reference) { return 1200 * std::log2(f / reference); }

// dB of a mean power (full scale = 0 dB RMS for a constant 1); -200 for silence.
inline double PowerDb(double power) { return power > 0 ? 10 * std::log10(power) : -200; }

inline double LevelDb(const float* x, size_t count, size_t stride) {
  double sum = 0;
  for (size_t i = 0; i < count; ++i) sum += static_cast<double>(x[i * stride]) * x[i * stride];
  return PowerDb(count ? sum / static_cast<double>(count) : 0);
}

// The level in dB of windows of `window` frames starting every `hop` frames.
inline std::vector<double> LevelEnvelope(const float* x, size_t frames, size_t stride, size_t window, size_t hop) {
  std::vector<double> prefix(frames + 1, 0.0);
  for (size_t i = 0; i < frames; ++i) prefix[i + 1] = prefix[i] + static_cast<double>(x[i * stride]) * x[i * stride];
  std::vector<double> levels;
  for (size_t at = 0; at + window <= frames; at += hop)
    levels.push_back(PowerDb((prefix[at + window] - prefix[at]) / static_cast<double>(window)));
  return levels;
}

// How far the lowest of levels[from, to) lies below `reference`, in dB.
inline double DeepestDip(const std::vector<double>& levels, size_t from, size_t to, double reference) {
  to = std::min(to, levels.size());
  if (from >= to) return 0;
  return reference - *std::min_element(levels.begin() + static_cast<ptrdiff_t>(from), levels.begin() + static_cast<ptrdiff_t>(to));
}

inline double LargestJump(const float* x, size_t count, size_t stride) {
  double jump = 0;
  for (size_t i = 1; i < count; ++i) jump = std::max(jump, std::fabs(static_cast<double>(x[i * stride]) - x[(i - 1) * stride]));
  return jump;
}

// Magnitude of one frequency over `count` samples (no window): exact for a tone that
// makes whole cycles in them.
inline double Goertzel(const float* x, size_t count, size_t stride, double rate, double frequency) {
  const double w = 2 * std::numbers::pi * frequency / rate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < count; ++i) {
    const double s0 = x[i * stride] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double re = s1 - s2 * std::cos(w), im = s2 * std::sin(w);
  return std::sqrt(re * re + im * im) * 2 / static_cast<double>(count);
}

// dB of harmonics 1 .. harmonics of f0: the energy within a quarter of f0 of each n*f0,
// so that the slowly beating second reed counts with the first. From a Hann-windowed
// FFT of `count` (a power of two) samples; harmonics at or above the Nyquist frequency
// read -200.
inline std::vector<double> HarmonicLevelsDb(const float* x, size_t count, size_t stride, double rate, double f0,
                                            int harmonics) {
  const std::vector<double> mag = Spectrum(x, count, stride, count);
  const double binHz = rate / static_cast<double>(count);
  std::vector<double> levels;
  for (int n = 1; n <= harmonics; ++n) {
    const double centre = n * f0;
    double energy = 0;
    for (double bin = std::ceil((centre - f0 / 4) / binHz); bin * binHz <= centre + f0 / 4; ++bin)
      if (bin >= 0 && bin < static_cast<double>(mag.size())) energy += mag[static_cast<size_t>(bin)] * mag[static_cast<size_t>(bin)];
    levels.push_back(centre < rate / 2 ? PowerDb(energy) : -200);
  }
  return levels;
}

}  // namespace audio_test
