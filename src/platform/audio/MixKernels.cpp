#include "platform/audio/MixKernels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define SONARIS_X86_LOOPS 1
#endif

namespace engine::mixing {
namespace {

#ifdef SONARIS_X86_LOOPS
// Eight and sixteen frames at a time with AVX2 and AVX-512, for the x86 machines that
// have them (checked once at run time; the build itself assumes only SSE2). The lanes
// do the portable loop's arithmetic in its order, with no fused multiply-add, so every
// set gives the scalar loop's bits. A 16-bit pair comes in one gathered word at the
// first sample's byte offset; a float pair in two gathers. The phase of each lane runs
// as a 32-bit sample index and a 32-bit fraction, the fraction's wrap carried into the
// index, which is the 32.32 phase's own arithmetic.

// Every lane's index and fraction from the 64-bit phase of frame k.
template <int kLanes>
struct Lanes {
  alignas(64) int32_t index[kLanes];
  alignas(64) uint32_t frac[kLanes];
  alignas(64) float k[kLanes];
  Lanes(uint64_t pos, uint64_t step, int from) {
    for (int j = 0; j < kLanes; ++j) {
      const uint64_t p = pos + static_cast<uint64_t>(from + j) * step;
      index[j] = static_cast<int32_t>(p >> 32);
      frac[j] = static_cast<uint32_t>(p);
      k[j] = static_cast<float>(from + j);
    }
  }
};

__attribute__((target("avx2"))) inline __m256 Lerp8(__m256 a, __m256 b, __m256i frac) {
  const __m256 f = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(frac, 8)), _mm256_set1_ps(kFrac));
  return _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), f));
}

// The pair of lane j's frame: from 16-bit samples (unscaled, as the portable loop).
__attribute__((target("avx2"))) inline void Pairs8(const int16_t* d, __m256i index, __m256& a, __m256& b) {
  const __m256i w = _mm256_i32gather_epi32(reinterpret_cast<const int*>(d), index, 2);
  a = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(w, 16), 16));
  b = _mm256_cvtepi32_ps(_mm256_srai_epi32(w, 16));
}
__attribute__((target("avx2"))) inline void Pairs8(const float* d, __m256i index, __m256& a, __m256& b) {
  a = _mm256_i32gather_ps(d, index, 4);
  b = _mm256_i32gather_ps(d + 1, index, 4);
}

// Frames [from, n) of the loop; k counts from the call's first frame, as in the gain.
template <class T>
__attribute__((target("avx2"))) void MixMonoAvx2From(const T* d, uint64_t pos, uint64_t step, int from, int n,
                                                     float g, float dg, float* acc) {
  int k = from;
  if (n - k >= 8) {
    const Lanes<8> start(pos, step, k);
    __m256i index = _mm256_load_si256(reinterpret_cast<const __m256i*>(start.index));
    __m256i frac = _mm256_load_si256(reinterpret_cast<const __m256i*>(start.frac));
    __m256 kf = _mm256_load_ps(start.k);
    const uint64_t advance = 8 * step;
    const __m256i fracStep = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(advance)));
    // The index's step plus one, less one where the fraction did not wrap.
    const __m256i indexStep = _mm256_set1_epi32(static_cast<int32_t>((advance >> 32) + 1));
    const __m256 g8 = _mm256_set1_ps(g), dg8 = _mm256_set1_ps(dg), scale = _mm256_set1_ps(detail::PairScale(d));
    const __m256 eight = _mm256_set1_ps(8.0f);
    for (; k + 8 <= n; k += 8) {
      __m256 a, b;
      Pairs8(d, index, a, b);
      const __m256 gain = _mm256_mul_ps(_mm256_add_ps(g8, _mm256_mul_ps(dg8, kf)), scale);
      _mm256_storeu_ps(acc + k, _mm256_add_ps(_mm256_loadu_ps(acc + k), _mm256_mul_ps(Lerp8(a, b, frac), gain)));
      const __m256i next = _mm256_add_epi32(frac, fracStep);
      const __m256i noWrap = _mm256_cmpeq_epi32(_mm256_max_epu32(next, frac), next);
      index = _mm256_add_epi32(index, _mm256_add_epi32(indexStep, noWrap));
      frac = next;
      kf = _mm256_add_ps(kf, eight);
    }
  }
  detail::MixMonoFrom(d, pos, step, k, n, g, dg, acc);
}

template <class T>
__attribute__((target("avx2"))) void MixMonoAvx2(const T* d, uint64_t pos, uint64_t step, int n, float g, float dg,
                                                 float* acc) {
  MixMonoAvx2From(d, pos, step, 0, n, g, dg, acc);
}

// GCC 12's AVX-512 headers start vectors from an undefined value, which its own
// uninitialised-use warning then reports (GCC bug 105593).
// Clang (the fuzzers' compiler) has no -Wmaybe-uninitialized and would reject the name.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"
#define SONARIS_AVX512 __attribute__((target("avx512f,avx512bw")))

SONARIS_AVX512 inline void Pairs16(const int16_t* d, __m512i index, __mmask16 live, __m512& a, __m512& b) {
  const __m512i w = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), live, index, d, 2);
  a = _mm512_cvtepi32_ps(_mm512_srai_epi32(_mm512_slli_epi32(w, 16), 16));
  b = _mm512_cvtepi32_ps(_mm512_srai_epi32(w, 16));
}
SONARIS_AVX512 inline void Pairs16(const float* d, __m512i index, __mmask16 live, __m512& a, __m512& b) {
  a = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), live, index, d, 4);
  b = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), live, index, d + 1, 4);
}

// At steps up to two samples a frame, sixteen frames' pairs lie within the 32 samples
// from the first frame's: one load of those (masked to the samples the frames read, so
// nothing past the clip's end is touched) and a permute, instead of a gather, which
// costs a cycle a lane on the machines measured. `count` is the samples the lanes read
// (at most 32).
constexpr uint64_t kWindowStep = uint64_t{2} << 32;

// `pick` holds each lane's index less the first's twice, in its low and (plus one) its
// high half: the lane's two samples as one word, as the gather gives them.
SONARIS_AVX512 inline void Window16(const int16_t* d, __m512i pick, uint32_t count, __m512& a, __m512& b) {
  const __mmask32 mask = static_cast<__mmask32>((uint64_t{1} << count) - 1);
  const __m512i pairs = _mm512_permutexvar_epi16(pick, _mm512_maskz_loadu_epi16(mask, d));
  a = _mm512_cvtepi32_ps(_mm512_srai_epi32(_mm512_slli_epi32(pairs, 16), 16));
  b = _mm512_cvtepi32_ps(_mm512_srai_epi32(pairs, 16));
}
SONARIS_AVX512 inline void Window16(const float* d, __m512i pick, uint32_t count, __m512& a, __m512& b) {
  const __mmask16 low = static_cast<__mmask16>(count >= 16 ? 0xFFFF : (1u << count) - 1);
  const __mmask16 high = static_cast<__mmask16>(count > 16 ? (1u << (count - 16)) - 1 : 0);
  const __m512 w0 = _mm512_maskz_loadu_ps(low, d), w1 = _mm512_maskz_loadu_ps(high, d + 16);
  // permutex2var reads only each lane's low bits (0 to 31): the low half.
  a = _mm512_permutex2var_ps(w0, pick, w1);
  b = _mm512_permutex2var_ps(w0, _mm512_srli_epi32(pick, 16), w1);
}

// Sixteen frames at a time; the last few frames as a group whose lanes past the end are
// masked off (neither read nor written). Each lane keeps its sample index as
// index * 0x10001 (mod 2^32), so that the window's pick is one subtraction away.
template <class T>
SONARIS_AVX512 void MixMonoAvx512(const T* d, uint64_t pos, uint64_t step, int n, float g, float dg, float* acc) {
  constexpr int32_t kTwice = 0x10001;
  const Lanes<16> start(pos, step, 0);
  const bool window = step <= kWindowStep;
  const int32_t unit = window ? kTwice : 1;
  __m512i index = _mm512_mullo_epi32(_mm512_load_si512(start.index), _mm512_set1_epi32(unit));
  __m512i frac = _mm512_load_si512(start.frac);
  __m512 kf = _mm512_load_ps(start.k);
  const uint64_t advance = 16 * step;
  const __m512i fracStep = _mm512_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(advance)));
  const __m512i indexStep = _mm512_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(advance >> 32) * unit));
  const __m512i carry = _mm512_set1_epi32(unit);
  const __m512 g16 = _mm512_set1_ps(g), dg16 = _mm512_set1_ps(dg), scale = _mm512_set1_ps(detail::PairScale(d));
  const __m512 sixteen = _mm512_set1_ps(16.0f), fracUnit = _mm512_set1_ps(kFrac);
  // Without a ramp every group's gain is the first's: dg * k is a zero of dg's sign.
  const bool flat = dg == 0.0f;
  const __m512 flatGain = _mm512_mul_ps(_mm512_add_ps(g16, _mm512_mul_ps(dg16, kf)), scale);
  uint64_t q = pos;  // lane 0's phase
  for (int k = 0; k < n; k += 16) {
    const int lanes = std::min(16, n - k);
    const __mmask16 live = static_cast<__mmask16>((1u << lanes) - 1);
    __m512 a, b;
    if (window) {
      const uint64_t first = q >> 32;
      const uint32_t count =
          static_cast<uint32_t>(((q + static_cast<uint64_t>(lanes - 1) * step) >> 32) - first + 2);
      const uint32_t base = static_cast<uint32_t>(first) * static_cast<uint32_t>(kTwice) - 0x10000u;
      Window16(d + first, _mm512_sub_epi32(index, _mm512_set1_epi32(static_cast<int32_t>(base))), count, a, b);
    } else {
      Pairs16(d, index, live, a, b);
    }
    const __m512 f = _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_srli_epi32(frac, 8)), fracUnit);
    const __m512 v = _mm512_add_ps(a, _mm512_mul_ps(_mm512_sub_ps(b, a), f));
    const __m512 gain = flat ? flatGain : _mm512_mul_ps(_mm512_add_ps(g16, _mm512_mul_ps(dg16, kf)), scale);
    _mm512_mask_storeu_ps(acc + k, live, _mm512_add_ps(_mm512_maskz_loadu_ps(live, acc + k), _mm512_mul_ps(v, gain)));
    const __m512i next = _mm512_add_epi32(frac, fracStep);
    const __mmask16 wrapped = _mm512_cmplt_epu32_mask(next, frac);
    const __m512i stepped = _mm512_add_epi32(index, indexStep);
    index = _mm512_mask_add_epi32(stepped, wrapped, stepped, carry);
    frac = next;
    kf = _mm512_add_ps(kf, sixteen);
    q += advance;
  }
}
#pragma GCC diagnostic pop
#endif

template <class T>
void Portable(const T* d, uint64_t pos, uint64_t step, int n, float g, float dg, float* acc) {
  MixMono(d, pos, step, n, g, dg, acc);
}

}  // namespace

std::span<const MonoLoops> AvailableMonoLoops() {
  static const struct Table {
    MonoLoops sets[3];
    size_t count = 0;
    Table() {
#ifdef SONARIS_X86_LOOPS
      __builtin_cpu_init();
      if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
        sets[count++] = {"avx512", MixMonoAvx512<int16_t>, MixMonoAvx512<float>};
      if (__builtin_cpu_supports("avx2"))
        sets[count++] = {"avx2", MixMonoAvx2<int16_t>, MixMonoAvx2<float>};
#endif
      sets[count++] = {"portable", Portable<int16_t>, Portable<float>};
    }
  } table;
  return {table.sets, table.count};
}

const MonoLoops& FastestMonoLoops() {
  // MIXER_LOOPS=NAME picks a narrower set, so that a test can hear the whole app through
  // each; asked once, on the first mixer's creation (never on the audio thread).
  static const MonoLoops& chosen = [] () -> const MonoLoops& {
    const auto sets = AvailableMonoLoops();
    if (const char* want = std::getenv("MIXER_LOOPS"))
      for (const MonoLoops& set : sets)
        if (std::strcmp(set.name, want) == 0) return set;
    return sets.front();
  }();
  return chosen;
}

}  // namespace engine::mixing
