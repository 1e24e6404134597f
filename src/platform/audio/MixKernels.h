// The mixer's inner loops: one voice read through linear interpolation and added into
// a sum, from float or 16-bit samples. Each has a plain scalar form, the reference the
// tests hold the vector forms to, bit for bit: the portable four-lane loop here, and
// wider ones for the machines that have them (MixKernels.cpp), picked once at run time.
// Only the mixer and its tests use this. Depends on the standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/audio/Vectors.h"

namespace engine::mixing {

constexpr float kFrac = 1.0f / 16777216.0f;  // 2^-24: the top 24 bits of the phase fraction
constexpr float kPcm16Scale = 1.0f / 32768;  // as the WAV reader scales 16-bit samples

inline float Sample(const float* d, size_t i) { return d[i]; }
inline float Sample(const int16_t* d, size_t i) { return static_cast<float>(d[i]) * kPcm16Scale; }

// Linear interpolation between two neighbouring samples at the phase's fraction (its
// top 24 bits, which a float holds exactly). The phase is 32.32 fixed point.
inline float Lerp(float a, float b, uint64_t pos) {
  const float f = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(pos) >> 8)) * kFrac;
  return a + (b - a) * f;
}

// acc[k] += the clip at phase pos + k * step, times g + dg * k, for k in [0, n). Mono;
// no frame reaches the last clip frame, so nothing is tested against the clip's end.
namespace detail {
template <class T>
void MixMonoFrom(const T* __restrict d, uint64_t pos, uint64_t step, int from, int n, float g, float dg,
                 float* __restrict acc) {
  for (int k = from; k < n; ++k) {
    const uint64_t p = pos + static_cast<uint64_t>(k) * step;
    const size_t i = static_cast<size_t>(p >> 32);
    acc[k] += Lerp(Sample(d, i), Sample(d, i + 1), p) * (g + dg * static_cast<float>(k));
  }
}
}  // namespace detail

template <class T>
void MixMonoScalar(const T* __restrict d, uint64_t pos, uint64_t step, int n, float g, float dg,
                   float* __restrict acc) {
  detail::MixMonoFrom(d, pos, step, 0, n, g, dg, acc);
}

#ifdef SONARIS_VECTORS
namespace detail {
// The two neighbouring samples of four frames, as the first and the second of each pair.
inline void Pairs(const float* d, const uint64_t p[4], simd::Float4& a, simd::Float4& b) {
  using simd::Float2;
  using simd::Float4;
  const Float2 q0 = simd::Load<Float2>(d + (p[0] >> 32)), q1 = simd::Load<Float2>(d + (p[1] >> 32));
  const Float2 q2 = simd::Load<Float2>(d + (p[2] >> 32)), q3 = simd::Load<Float2>(d + (p[3] >> 32));
  const Float4 q01 = __builtin_shufflevector(q0, q1, 0, 1, 2, 3);
  const Float4 q23 = __builtin_shufflevector(q2, q3, 0, 1, 2, 3);
  a = __builtin_shufflevector(q01, q23, 0, 2, 4, 6);
  b = __builtin_shufflevector(q01, q23, 1, 3, 5, 7);
}
inline void Pairs(const int16_t* d, const uint64_t p[4], simd::Float4& a, simd::Float4& b) {
  using simd::Int4;
  // Each pair as one 32-bit word: the first sample in its low half, the second in its
  // high half (little-endian). Shifts sign-extend them; no shuffles needed.
  const Int4 w = {simd::Load<int32_t>(d + (p[0] >> 32)), simd::Load<int32_t>(d + (p[1] >> 32)),
                  simd::Load<int32_t>(d + (p[2] >> 32)), simd::Load<int32_t>(d + (p[3] >> 32))};
  a = __builtin_convertvector((w << 16) >> 16, simd::Float4);
  b = __builtin_convertvector(w >> 16, simd::Float4);
}
}  // namespace detail
#endif

namespace detail {
// The scale the pairs still need: 16-bit pairs come unscaled, since scaling by a power
// of two commutes with every rounding on the way (the same bits, one multiply less).
constexpr float PairScale(const float*) { return 1.0f; }
constexpr float PairScale(const int16_t*) { return kPcm16Scale; }
}  // namespace detail

// MixMonoScalar four frames at a time (the same bits).
template <class T>
void MixMono(const T* __restrict d, uint64_t pos, uint64_t step, int n, float g, float dg, float* __restrict acc) {
  int k = 0;
#ifdef SONARIS_VECTORS
  using simd::Float4;
  using simd::Int4;
  using simd::Uint4;
  // The fractions run in 32-bit lanes, which wrap exactly like the low half of the phase.
  Uint4 frac = {static_cast<uint32_t>(pos), static_cast<uint32_t>(pos + step), static_cast<uint32_t>(pos + 2 * step),
                static_cast<uint32_t>(pos + 3 * step)};
  const uint32_t frac4 = static_cast<uint32_t>(4 * step);
  Float4 index = {0, 1, 2, 3};  // k as a float, exact far beyond a block
  uint64_t q = pos;
  for (; k + 4 <= n; k += 4) {
    const uint64_t p[4] = {q, q + step, q + 2 * step, q + 3 * step};
    Float4 a, b;
    detail::Pairs(d, p, a, b);
    const Float4 f = __builtin_convertvector(__builtin_convertvector(frac >> 8, Int4), Float4) * kFrac;
    const Float4 gain = (g + dg * index) * detail::PairScale(d);
    simd::Store(acc + k, simd::Load<Float4>(acc + k) + (a + (b - a) * f) * gain);
    frac += frac4;
    index += 4.0f;
    q += 4 * step;
  }
#endif
  detail::MixMonoFrom(d, pos, step, k, n, g, dg, acc);
}

// One set of mono loops (as MixMono) for both sample formats.
template <class T>
using MonoLoop = void (*)(const T* d, uint64_t pos, uint64_t step, int n, float g, float dg, float* acc);
struct MonoLoops {
  const char* name;
  MonoLoop<int16_t> int16;
  MonoLoop<float> float32;
  void operator()(const int16_t* d, uint64_t pos, uint64_t step, int n, float g, float dg, float* acc) const {
    int16(d, pos, step, n, g, dg, acc);
  }
  void operator()(const float* d, uint64_t pos, uint64_t step, int n, float g, float dg, float* acc) const {
    float32(d, pos, step, n, g, dg, acc);
  }
};
// Every set this machine runs, the widest first; the last is MixMono's, on every target.
std::span<const MonoLoops> AvailableMonoLoops();
// The first of them (the machine is asked once), or the one the environment variable
// MIXER_LOOPS names ("portable", "avx2", "avx512") where this machine runs it.
const MonoLoops& FastestMonoLoops();

// Two or more channels, `stride` apart: the first two go to left and right.
template <class T>
void MixStereo(const T* __restrict d, uint32_t stride, uint64_t pos, uint64_t step, int n, float g, float dg,
               float* __restrict left, float* __restrict right) {
  for (int k = 0; k < n; ++k) {
    const uint64_t p = pos + static_cast<uint64_t>(k) * step;
    const size_t i = static_cast<size_t>(p >> 32) * stride;
    const float gk = g + dg * static_cast<float>(k);
    left[k] += Lerp(Sample(d, i), Sample(d, i + stride), p) * gk;
    right[k] += Lerp(Sample(d, i + 1), Sample(d, i + stride + 1), p) * gk;
  }
}

}  // namespace engine::mixing
