// Four lanes at a time with the compiler's portable vector types: SSE2 on x86-64, NEON
// on ARM, the WebAssembly SIMD when the browser build enables it, and plain scalar code
// the compiler writes for any other target. GCC and Clang only; elsewhere
// SONARIS_VECTORS stays undefined (as on a big-endian target, since 16-bit samples are
// read in pairs as one word) and callers keep to their scalar loops. The lanes do
// exactly the arithmetic a scalar loop does, so both give the same bits (the audio
// library is built without floating-point contraction, so no lane becomes a fused
// multiply-add that the scalar code would not be). Depends on nothing.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && defined(__has_builtin)
#if __has_builtin(__builtin_shufflevector) && __has_builtin(__builtin_convertvector) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define SONARIS_VECTORS 1
#endif
#endif

namespace engine::simd {

#ifdef SONARIS_VECTORS
typedef float Float4 __attribute__((vector_size(16)));
typedef float Float2 __attribute__((vector_size(8)));
typedef int32_t Int4 __attribute__((vector_size(16)));
typedef uint32_t Uint4 __attribute__((vector_size(16)));

// Unaligned loads and stores (memcpy of a fixed size is one instruction).
template <class V, class T>
inline V Load(const T* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V, class T>
inline void Store(T* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

inline Float4 Splat(float x) { return Float4{x, x, x, x}; }
inline Int4 Bits(Float4 v) {
  Int4 b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
inline Float4 FromBits(Int4 b) {
  Float4 v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}
// Lane-wise mask ? a : b (a mask lane is all ones or all zeros).
inline Float4 Select(Int4 mask, Float4 a, Float4 b) { return FromBits((mask & Bits(a)) | (~mask & Bits(b))); }
inline Float4 Abs(Float4 v) { return FromBits(Bits(v) & 0x7FFFFFFF); }
// As std::max(a, b) and std::min(a, b): the first argument when they compare unordered.
inline Float4 Max(Float4 a, Float4 b) { return Select(a < b, b, a); }
inline Float4 Min(Float4 a, Float4 b) { return Select(b < a, b, a); }
inline float HorizontalMax(Float4 v) {
  const float a = v[0] < v[1] ? v[1] : v[0];
  const float b = v[2] < v[3] ? v[3] : v[2];
  return a < b ? b : a;
}
#endif

inline void Prefetch([[maybe_unused]] const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#endif
}

}  // namespace engine::simd
