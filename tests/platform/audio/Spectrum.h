// Test helper: the frequency of the strongest spectral peak in a band, from a
// Hann-windowed, zero-padded FFT with interpolation on the log magnitude.
#pragma once

#include <cmath>
#include <complex>
#include <numbers>
#include <cstddef>
#include <vector>

namespace audio_test {

// Works in place and needs a power-of-two length, since the halving `bit` and the doubling `len`
// only then cover the whole array. The result is not divided by n.
inline void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Bit-reversal order: j counts upwards from its top bit, so for n = 8 the indices 1, 2, 3 meet
  // 4, 2, 6. The test i < j swaps each pair once.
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
    // The window spans `count`, not fftSize, so the samples fade out before the zero padding
    // starts. `count` must be at least 2.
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
  // Bin 0 is left out and the last bin is not reached, so both neighbours of `best` exist and 0
  // can mean that nothing was found.
  for (size_t i = std::max<size_t>(1, static_cast<size_t>(lo / binHz)); i + 1 < mag.size() && i * binHz <= hi; ++i) {
    if (best == 0 || mag[i] > mag[best]) best = i;
  }
  if (best == 0) return {};
  // The tiny addend keeps the logarithm finite for a bin of exactly zero.
  const double l = std::log(mag[best - 1] + 1e-300), c = std::log(mag[best] + 1e-300),
               r = std::log(mag[best + 1] + 1e-300);
  const double denom = l - 2 * c + r;
  // The top of the parabola through three bins, as a fraction of a bin: l, c, r = 0, 2, 1 gives
  // -0.5 / -3, about 0.17 towards r.
  const double shift = denom != 0 ? 0.5 * (l - r) / denom : 0;
  return {(static_cast<double>(best) + shift) * binHz, mag[best]};
}

inline double Cents(double f, double reference) { return 1200 * std::log2(f / reference); }

}  // namespace audio_test
