#include "platform/audio/Mixer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/audio/CommandRing.h"

namespace engine {
namespace {

constexpr int kBlock = 256;  // frames mixed per pass over the voices
constexpr size_t kRingCapacity = 4096;
constexpr float kGainStep = 1.0f / 240;  // volume changes glide at most 0 -> 1 in 5 ms
constexpr int kLimiterPeriod = Mixer::kLimiterDelayFrames / 2;  // gain control period
constexpr int kLimiterRing = 128;  // frames of look-ahead storage: a power of two, whole periods
static_assert(kLimiterRing % kLimiterPeriod == 0 && kLimiterRing >= Mixer::kLimiterDelayFrames + kLimiterPeriod);
constexpr ptrdiff_t kPrefetchBytes = 8192;  // per voice and block; more only at absurd pitches
constexpr float kLimiterReleaseSeconds = 0.15f;
constexpr float kFrac = 1.0f / 16777216.0f;  // 2^-24: the top 24 bits of the phase fraction

enum class Op : uint8_t { SetClip, Play, Stop, SetPitch, SetVolume, SetLoop, Destroy };

struct Command {
  Op op = Op::Stop;
  uint16_t voice = 0;
  uint32_t generation = 0;
  float value = 0;
  const AudioClip* clip = nullptr;
};

// A read head over a clip. The phase is 32.32 fixed point in clip frames.
struct Source {
  const float* data = nullptr;
  uint32_t frames = 0;
  uint32_t channels = 1;
  uint64_t pos = 0;
  uint64_t step = uint64_t{1} << 32;
  bool loop = false;
};

// Linear interpolation between two neighbouring samples at the phase's fraction (its
// top 24 bits, which a float holds exactly).
inline float Lerp(float a, float b, uint64_t pos) {
  const float f = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(pos) >> 8)) * kFrac;
  return a + (b - a) * f;
}

#if defined(__has_builtin)
#if __has_builtin(__builtin_shufflevector) && __has_builtin(__builtin_convertvector) && __has_builtin(__builtin_prefetch)
#define SONARIS_MIXER_VECTORS 1
#endif
#endif

#ifdef SONARIS_MIXER_VECTORS
// Four frames at a time with the compiler's portable vector types (SSE2 on x86-64,
// NEON on ARM). Each frame's two neighbouring samples come in one 8-byte load; the
// fractions run in 32-bit lanes, which wrap exactly like the low half of the phase.
typedef float Float4 __attribute__((vector_size(16)));
typedef float Float2 __attribute__((vector_size(8)));
typedef uint32_t Uint4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));
#endif

inline void Prefetch([[maybe_unused]] const char* p) {
#ifdef SONARIS_MIXER_VECTORS
  __builtin_prefetch(p);
#endif
}

// Mono clip; no frame in [0, n) reaches the last clip frame, so no bounds test inside.
void MixMono(const float* __restrict d, uint64_t pos, uint64_t step, int n, float g, float dg,
             float* __restrict acc) {
  int k = 0;
#ifdef SONARIS_MIXER_VECTORS
  Uint4 frac = {static_cast<uint32_t>(pos), static_cast<uint32_t>(pos + step), static_cast<uint32_t>(pos + 2 * step),
                static_cast<uint32_t>(pos + 3 * step)};
  const uint32_t frac4 = static_cast<uint32_t>(4 * step);
  Float4 gain = {g, g + dg, g + 2 * dg, g + 3 * dg};
  const float gain4 = 4 * dg;
  uint64_t p = pos;
  for (; k + 4 <= n; k += 4) {
    Float2 q0, q1, q2, q3;
    std::memcpy(&q0, d + (p >> 32), sizeof q0);
    std::memcpy(&q1, d + ((p + step) >> 32), sizeof q1);
    std::memcpy(&q2, d + ((p + 2 * step) >> 32), sizeof q2);
    std::memcpy(&q3, d + ((p + 3 * step) >> 32), sizeof q3);
    const Float4 q01 = __builtin_shufflevector(q0, q1, 0, 1, 2, 3);
    const Float4 q23 = __builtin_shufflevector(q2, q3, 0, 1, 2, 3);
    const Float4 a = __builtin_shufflevector(q01, q23, 0, 2, 4, 6);
    const Float4 b = __builtin_shufflevector(q01, q23, 1, 3, 5, 7);
    const Float4 f = __builtin_convertvector(__builtin_convertvector(frac >> 8, Int4), Float4) * kFrac;
    Float4 sum;
    std::memcpy(&sum, acc + k, sizeof sum);
    sum += (a + (b - a) * f) * gain;
    std::memcpy(acc + k, &sum, sizeof sum);
    frac += frac4;
    gain += gain4;
    p += 4 * step;
  }
#endif
  for (; k < n; ++k) {
    const uint64_t p = pos + static_cast<uint64_t>(k) * step;
    const uint64_t i = p >> 32;
    acc[k] += Lerp(d[i], d[i + 1], p) * (g + dg * static_cast<float>(k));
  }
}

// Two or more channels: the first two go to left and right.
void MixStereo(const float* __restrict d, uint32_t stride, uint64_t pos, uint64_t step, int n, float g, float dg,
               float* __restrict left, float* __restrict right) {
  for (int k = 0; k < n; ++k) {
    const uint64_t p = pos + static_cast<uint64_t>(k) * step;
    const float* a = d + (p >> 32) * stride;
    const float* b = a + stride;
    const float gk = g + dg * static_cast<float>(k);
    left[k] += Lerp(a[0], b[0], p) * gk;
    right[k] += Lerp(a[1], b[1], p) * gk;
  }
}

struct Accumulators {
  alignas(64) float mono[kBlock];
  alignas(64) float left[kBlock];
  alignas(64) float right[kBlock];
};

// Mixes up to n frames of `s` at gain g + dg*k into the accumulators from `at` on.
// Returns the frames produced: fewer than n only when a non-looping clip ended.
int MixSource(Source& s, int n, float g, float dg, Accumulators& acc, int at) {
  if (!s.data || s.frames == 0) return 0;
  const uint64_t length = static_cast<uint64_t>(s.frames) << 32;
  const uint64_t lastSafe = static_cast<uint64_t>(s.frames - 1) << 32;
  int done = 0;
  while (done < n) {
    if (s.pos < lastSafe) {
      // Frames whose phase stays below the last clip frame, computed once.
      const uint64_t fit = (lastSafe - s.pos + s.step - 1) / s.step;
      const int m = static_cast<int>(std::min<uint64_t>(fit, static_cast<uint64_t>(n - done)));
      const float gm = g + dg * static_cast<float>(done);
      // Pull in what the next block will read; with dozens of voices the clips do not
      // fit in the caches and the prefetcher cannot follow that many streams.
      const uint64_t span = static_cast<uint64_t>(m) * s.step;
      const uint64_t next = std::min(s.pos + span, lastSafe) >> 32;
      const uint64_t after = std::min(s.pos + 2 * span, lastSafe) >> 32;
      const char* from = reinterpret_cast<const char*>(s.data + next * s.channels);
      const char* to = reinterpret_cast<const char*>(s.data + after * s.channels);
      to = std::min(to, from + kPrefetchBytes);
      for (const char* c = from; c < to; c += 64) Prefetch(c);
      if (s.channels == 1)
        MixMono(s.data, s.pos, s.step, m, gm, dg, acc.mono + at + done);
      else
        MixStereo(s.data, s.channels, s.pos, s.step, m, gm, dg, acc.left + at + done, acc.right + at + done);
      s.pos += static_cast<uint64_t>(m) * s.step;
      done += m;
      continue;
    }
    if (s.pos >= length) {
      if (!s.loop) return done;
      s.pos %= length;
      continue;
    }
    // The last clip frame: interpolate towards the loop start or towards silence.
    const float gk = g + dg * static_cast<float>(done);
    const float* a = s.data + static_cast<size_t>(s.frames - 1) * s.channels;
    const int k = at + done;
    if (s.channels == 1) {
      acc.mono[k] += Lerp(a[0], s.loop ? s.data[0] : 0.0f, s.pos) * gk;
    } else {
      acc.left[k] += Lerp(a[0], s.loop ? s.data[0] : 0.0f, s.pos) * gk;
      acc.right[k] += Lerp(a[1], s.loop ? s.data[1] : 0.0f, s.pos) * gk;
    }
    s.pos += s.step;
    ++done;
  }
  return done;
}

struct RenderVoice {
  Source src;
  int frequency = Mixer::kSampleRate;
  float pitch = 1;
  float volume = 1;  // target
  float gain = 1;    // applied, glides towards volume
  uint32_t generation = 0;
  bool playing = false;
  bool fresh = false;  // started but not yet heard: restarting it needs no fade

  // The fading remains of the sound before a Stop or restart.
  Source tail;
  float tailGain = 0;
  int tailLeft = 0;
  uint64_t tailSeq = 0;  // command that started the fade; its clip stays alive until done

  void UpdateStep() {
    const double step = static_cast<double>(pitch) * frequency / Mixer::kSampleRate * 4294967296.0;
    src.step = std::max<uint64_t>(1, static_cast<uint64_t>(step + 0.5));
  }
};

struct MainVoice {
  bool inUse = false;
  bool playing = false;
  uint32_t generation = 0;  // of the last Play; kept across reuse so old ends never match
  std::shared_ptr<const AudioClip> clip;
};

struct Retired {
  std::shared_ptr<const AudioClip> clip;
  uint64_t seq;  // freed once the audio side is safely past this command
};

}  // namespace

struct Mixer::Impl {
  // ---- shared ----
  CommandRing<Command, kRingCapacity> ring;
  std::array<std::atomic<uint32_t>, kMaxVoices> endedGeneration{};
  std::atomic<uint64_t> safeSeq{0};

  // ---- main thread ----
  std::array<MainVoice, kMaxVoices> main;
  std::deque<Command> overflow;  // commands waiting for room in the ring, in order
  uint64_t sentSeq = 0;
  std::vector<Retired> retired;

  // ---- audio thread ----
  std::array<RenderVoice, kMaxVoices> voices;
  uint64_t processedSeq = 0;
  Accumulators acc;
  // Limiter state (see Limit).
  std::array<float, 2 * kLimiterRing> limiterRing{};
  uint64_t limiterFrame = 0;
  int limiterPhase = 0;
  float limiterPeak = 0;
  float allowedBefore = 1;  // r[J-1]
  float gainNow = 1;        // G[J-2]: gain at the start of the period now leaving the delay
  float gainNext = 1;       // G[J-1]
  float releaseCoefficient = 0;

  Impl() {
    releaseCoefficient =
        1.0f - std::exp(-static_cast<float>(kLimiterPeriod) / (kLimiterReleaseSeconds * Mixer::kSampleRate));
  }

  bool Valid(int voice) const { return voice >= 0 && voice < kMaxVoices && main[voice].inUse; }

  // Returns the sequence number of the command.
  uint64_t Send(Op op, int voice, float value = 0, uint32_t generation = 0, const AudioClip* clip = nullptr) {
    Command c;
    c.op = op;
    c.voice = static_cast<uint16_t>(voice);
    c.value = value;
    c.generation = generation;
    c.clip = clip;
    FlushOverflow();
    if (!overflow.empty() || !ring.Push(c)) overflow.push_back(c);
    return ++sentSeq;
  }

  void FlushOverflow() {
    while (!overflow.empty() && ring.Push(overflow.front())) overflow.pop_front();
  }

  void Retire(std::shared_ptr<const AudioClip> clip, uint64_t seq) {
    if (clip) retired.push_back({std::move(clip), seq});
  }

  // ---- audio side ----

  void StartTail(RenderVoice& v, uint64_t seq) {
    if (!v.playing || v.fresh || v.gain <= 0.0f) return;
    v.tail = v.src;
    v.tailGain = v.gain;
    v.tailLeft = Mixer::kDeclickFrames;
    v.tailSeq = seq;
  }

  void Apply(const Command& c, uint64_t seq) {
    RenderVoice& v = voices[c.voice];
    switch (c.op) {
      case Op::SetClip:
        StartTail(v, seq);
        v.playing = false;
        v.src.data = c.clip ? c.clip->data() : nullptr;
        v.src.frames = c.clip ? static_cast<uint32_t>(c.clip->frames()) : 0;
        v.src.channels = c.clip ? static_cast<uint32_t>(c.clip->channels()) : 1;
        v.frequency = c.clip ? c.clip->frequency() : Mixer::kSampleRate;
        v.UpdateStep();
        break;
      case Op::Play:
        StartTail(v, seq);
        v.generation = c.generation;
        v.src.pos = 0;
        v.gain = v.volume;
        v.playing = v.src.data && v.src.frames > 0;
        v.fresh = true;
        if (!v.playing) endedGeneration[c.voice].store(c.generation, std::memory_order_release);
        break;
      case Op::Stop:
        StartTail(v, seq);
        v.playing = false;
        break;
      case Op::SetPitch:
        v.pitch = c.value;
        v.UpdateStep();
        break;
      case Op::SetVolume:
        v.volume = c.value;
        if (!v.playing) v.gain = v.volume;
        break;
      case Op::SetLoop:
        v.src.loop = c.value != 0.0f;
        break;
      case Op::Destroy: {
        StartTail(v, seq);
        Source tail = v.tail;
        const float tailGain = v.tailGain;
        const int tailLeft = v.tailLeft;
        const uint64_t tailSeq = v.tailSeq;
        v = RenderVoice{};
        v.tail = tail;
        v.tailGain = tailGain;
        v.tailLeft = tailLeft;
        v.tailSeq = tailSeq;
        break;
      }
    }
  }

  void MixVoice(int index, int n) {
    RenderVoice& v = voices[index];
    if (v.tailLeft > 0) {
      const int m = std::min(n, v.tailLeft);
      const float dg = -v.tailGain / static_cast<float>(v.tailLeft);
      const int got = MixSource(v.tail, m, v.tailGain, dg, acc, 0);
      v.tailGain += dg * static_cast<float>(m);
      v.tailLeft = got < m ? 0 : v.tailLeft - m;
    }
    if (!v.playing) return;
    int done = 0;
    bool ended = false;
    if (v.gain != v.volume) {
      const float distance = v.volume - v.gain;
      const int full = static_cast<int>(std::ceil(std::fabs(distance) / kGainStep));
      const int m = std::min(n, std::max(full, 1));
      const float dg = m == full ? distance / static_cast<float>(full) : std::copysign(kGainStep, distance);
      done = MixSource(v.src, m, v.gain, dg, acc, 0);
      v.gain = m == full ? v.volume : v.gain + dg * static_cast<float>(m);
      ended = done < m;
    }
    if (!ended && done < n) {
      const int got = MixSource(v.src, n - done, v.gain, 0.0f, acc, done);
      ended = got < n - done;
    }
    v.fresh = false;
    if (ended) {
      v.playing = false;
      endedGeneration[index].store(v.generation, std::memory_order_release);
    }
  }

  // Limiter, in control periods of kLimiterPeriod frames. Each period J yields the gain
  // its loudest frame allows, r[J]. The gain at the start of period J is
  //   G[J] = min(r[J-1], r[J]), reached at once when lower, else approached slowly,
  // and within a period the gain runs linearly from G[J] to G[J+1]. Both ends are at
  // most r[J], so no frame of period J comes out above the threshold; the price is a
  // delay of two periods, since G[J+1] needs all of period J+1.
  void Limit(float* __restrict out, int n) {
    int k = 0;
    while (k < n) {
      const int m = std::min(n - k, kLimiterPeriod - limiterPhase);
      // The ring holds a whole number of periods, so no segment wraps inside.
      float* __restrict in = &limiterRing[2 * (limiterFrame & (kLimiterRing - 1))];
      const float* __restrict delayed =
          &limiterRing[2 * ((limiterFrame - Mixer::kLimiterDelayFrames) & (kLimiterRing - 1))];
      const float slope = (gainNext - gainNow) * (1.0f / kLimiterPeriod);
      const float g0 = gainNow + slope * static_cast<float>(limiterPhase);
      const float* mono = acc.mono + k;
      const float* left = acc.left + k;
      const float* right = acc.right + k;
      float* o = out + 2 * static_cast<size_t>(k);
      float peak = limiterPeak;
      for (int i = 0; i < m; ++i) {
        float l = kMasterGain * (mono[i] + left[i]);
        float r = kMasterGain * (mono[i] + right[i]);
        l = std::fabs(l) < 1e30f ? l : 0.0f;  // NaN or infinity from a broken clip: silence
        r = std::fabs(r) < 1e30f ? r : 0.0f;
        peak = std::max(peak, std::max(std::fabs(l), std::fabs(r)));
        const float g = g0 + slope * static_cast<float>(i);
        const float yl = delayed[2 * i] * g;
        const float yr = delayed[2 * i + 1] * g;
        // The limiter keeps us inside already; the clamp is the guarantee.
        o[2 * i] = std::min(1.0f, std::max(-1.0f, yl));
        o[2 * i + 1] = std::min(1.0f, std::max(-1.0f, yr));
        in[2 * i] = l;
        in[2 * i + 1] = r;
      }
      limiterPeak = peak;
      limiterFrame += static_cast<uint64_t>(m);
      limiterPhase += m;
      k += m;
      if (limiterPhase == kLimiterPeriod) {
        const float allowed = limiterPeak > kLimiterThreshold ? kLimiterThreshold / limiterPeak : 1.0f;
        const float target = std::min(allowedBefore, allowed);
        float next = target < gainNext ? target : gainNext + (target - gainNext) * releaseCoefficient;
        if (target == 1.0f && next > 0.9999f) next = 1.0f;  // settle exactly: one voice passes untouched
        gainNow = gainNext;
        gainNext = next;
        allowedBefore = allowed;
        limiterPeak = 0;
        limiterPhase = 0;
      }
    }
  }

  void Render(float* out, int frames) {
    Command c;
    while (ring.Pop(c)) Apply(c, ++processedSeq);
    // Equal pieces of at most kBlock frames: a short leftover piece would cost each
    // voice its set-up for very little sound.
    const int pieces = (frames + kBlock - 1) / kBlock;
    const int piece = (frames + pieces - 1) / pieces;
    for (int offset = 0; offset < frames; offset += piece) {
      const int n = std::min(piece, frames - offset);
      std::fill_n(acc.mono, n, 0.0f);
      std::fill_n(acc.left, n, 0.0f);
      std::fill_n(acc.right, n, 0.0f);
      for (int i = 0; i < kMaxVoices; ++i) {
        if (voices[i].playing || voices[i].tailLeft > 0) MixVoice(i, n);
      }
      Limit(out + 2 * static_cast<size_t>(offset), n);
    }
    // Clips still heard in a fade stay alive until the fade is over.
    uint64_t safe = processedSeq;
    for (const RenderVoice& v : voices) {
      if (v.tailLeft > 0) safe = std::min(safe, v.tailSeq - 1);
    }
    safeSeq.store(safe, std::memory_order_release);
  }
};

Mixer::Mixer() : impl_(std::make_unique<Impl>()) {}
Mixer::~Mixer() = default;

int Mixer::CreateVoice() {
  for (int i = 0; i < kMaxVoices; ++i) {
    MainVoice& m = impl_->main[i];
    if (m.inUse) continue;
    m.inUse = true;
    m.playing = false;
    m.clip.reset();
    return i;
  }
  return -1;
}

void Mixer::DestroyVoice(int voice) {
  if (!impl_->Valid(voice)) return;
  MainVoice& m = impl_->main[voice];
  const uint64_t seq = impl_->Send(Op::Destroy, voice);
  impl_->Retire(std::move(m.clip), seq);
  m.clip.reset();
  m.inUse = false;
  m.playing = false;
}

void Mixer::SetClip(int voice, std::shared_ptr<const AudioClip> clip) {
  if (!impl_->Valid(voice)) return;
  MainVoice& m = impl_->main[voice];
  const uint64_t seq = impl_->Send(Op::SetClip, voice, 0, 0, clip.get());
  impl_->Retire(std::move(m.clip), seq);
  m.clip = std::move(clip);
  m.playing = false;
}

void Mixer::Play(int voice) {
  if (!impl_->Valid(voice)) return;
  MainVoice& m = impl_->main[voice];
  ++m.generation;
  impl_->Send(Op::Play, voice, 0, m.generation);
  m.playing = m.clip && m.clip->frames() > 0;
}

void Mixer::Stop(int voice) {
  if (!impl_->Valid(voice)) return;
  impl_->Send(Op::Stop, voice);
  impl_->main[voice].playing = false;
}

void Mixer::SetPitch(int voice, float pitch) {
  if (!impl_->Valid(voice)) return;
  if (std::isnan(pitch)) pitch = 1;
  impl_->Send(Op::SetPitch, voice, std::clamp(pitch, kMinPitch, kMaxPitch));
}

void Mixer::SetVolume(int voice, float volume) {
  if (!impl_->Valid(voice)) return;
  if (std::isnan(volume)) volume = 0;
  impl_->Send(Op::SetVolume, voice, std::clamp(volume, 0.0f, 1.0f));
}

void Mixer::SetLoop(int voice, bool loop) {
  if (!impl_->Valid(voice)) return;
  impl_->Send(Op::SetLoop, voice, loop ? 1.0f : 0.0f);
}

bool Mixer::IsPlaying(int voice) const {
  if (!impl_->Valid(voice)) return false;
  const MainVoice& m = impl_->main[voice];
  return m.playing && impl_->endedGeneration[voice].load(std::memory_order_acquire) != m.generation;
}

void Mixer::CollectGarbage() {
  impl_->FlushOverflow();
  const uint64_t safe = impl_->safeSeq.load(std::memory_order_acquire);
  auto& r = impl_->retired;
  r.erase(std::remove_if(r.begin(), r.end(), [safe](const Retired& x) { return x.seq <= safe; }), r.end());
}

void Mixer::Render(float* out, int frames) {
  if (!out || frames <= 0) return;
  impl_->Render(out, frames);
}

}  // namespace engine
