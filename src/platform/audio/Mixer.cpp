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
#include "platform/audio/MixKernels.h"
#include "platform/audio/Vectors.h"

namespace engine {
namespace {

constexpr int kBlock = 256;  // frames mixed per pass over the voices
constexpr size_t kRingCapacity = 4096;
constexpr float kGainStep = 1.0f / 240;  // volume changes glide at most 0 -> 1 in 5 ms
constexpr int kEnvelopeStep = 32;        // an attack or release is drawn in straight pieces this long
constexpr ptrdiff_t kPrefetchBytes = 8192;  // per voice and block; more only at absurd pitches
constexpr double kMasterGlideSeconds = 0.01;  // the player's volume glides this fast

using mixing::Lerp;
using mixing::Sample;

enum class Op : uint8_t {
  SetClip, Play, Stop, SetPitch, SetVolume, SetLoop, SetAttack, SetRelease, SetBellows, Destroy,
  SetMaster, SetReverb  // of the whole mix, not of one voice
};

struct Command {
  Op op = Op::Stop;
  uint16_t voice = 0;
  uint32_t generation = 0;
  float value = 0;
  const AudioClip* clip = nullptr;
};

// A read head over a clip of floats or of 16-bit samples (one of the two pointers is
// set). The phase is 32.32 fixed point in clip frames.
struct Source {
  const float* floats = nullptr;
  const int16_t* ints = nullptr;
  uint32_t frames = 0;
  uint32_t channels = 1;
  uint64_t pos = 0;
  uint64_t step = uint64_t{1} << 32;
  uint32_t loopStart = 0;
  uint32_t loopEnd = 0;  // exclusive; the clip's end when it has no loop region
  bool loop = false;
  bool HasData() const { return (floats || ints) && frames > 0; }
};

// One sum of voices: mono voices, and the two sides of the others.
struct Bus {
  alignas(64) float mono[kBlock];
  alignas(64) float left[kBlock];
  alignas(64) float right[kBlock];
  void Clear(int n) {
    std::fill_n(mono, n, 0.0f);
    std::fill_n(left, n, 0.0f);
    std::fill_n(right, n, 0.0f);
  }
};

// Mixes up to n frames of `s` at gain g + dg*k into the bus from `at` on.
// Returns the frames produced: fewer than n only when a non-looping clip ended.
template <class T>
int MixFrom(const mixing::MonoLoops& loops, const T* data, Source& s, int n, float g, float dg, Bus& acc, int at) {
  // A looping voice reads up to its loop end and goes on from the loop start.
  const uint32_t end = s.loop ? s.loopEnd : s.frames;
  const uint64_t length = static_cast<uint64_t>(end) << 32;
  const uint64_t lastSafe = static_cast<uint64_t>(end - 1) << 32;
  int done = 0;
  while (done < n) {
    if (s.pos < lastSafe) {
      // Frames whose phase stays below the last clip frame (a division only when the
      // end is near).
      const uint64_t left = static_cast<uint64_t>(n - done);
      const uint64_t room = lastSafe - s.pos;
      const int m = static_cast<int>((left - 1) * s.step < room ? left : (room + s.step - 1) / s.step);
      const float gm = g + dg * static_cast<float>(done);
      // Pull in what the next block will read; with dozens of voices the clips do not
      // fit in the caches and the prefetcher cannot follow that many streams.
      const uint64_t span = static_cast<uint64_t>(m) * s.step;
      const uint64_t next = std::min(s.pos + span, lastSafe) >> 32;
      const uint64_t after = std::min(s.pos + 2 * span, lastSafe) >> 32;
      const char* from = reinterpret_cast<const char*>(data + next * s.channels);
      const char* to = reinterpret_cast<const char*>(data + after * s.channels);
      to = std::min(to, from + kPrefetchBytes);
      for (const char* c = from; c < to; c += 64) simd::Prefetch(c);
      if (s.channels == 1)
        loops(data, s.pos, s.step, m, gm, dg, acc.mono + at + done);
      else
        mixing::MixStereo(data, s.channels, s.pos, s.step, m, gm, dg, acc.left + at + done, acc.right + at + done);
      s.pos += static_cast<uint64_t>(m) * s.step;
      done += m;
      continue;
    }
    if (s.pos >= length) {
      if (!s.loop) return done;
      const uint64_t start = static_cast<uint64_t>(s.loopStart) << 32;
      s.pos = start + (s.pos - length) % (length - start);
      continue;
    }
    // The last frame before the end: interpolate towards the loop start or silence.
    const float gk = g + dg * static_cast<float>(done);
    const size_t a = static_cast<size_t>(end - 1) * s.channels;
    const size_t b = static_cast<size_t>(s.loopStart) * s.channels;
    const int k = at + done;
    if (s.channels == 1) {
      acc.mono[k] += Lerp(Sample(data, a), s.loop ? Sample(data, b) : 0.0f, s.pos) * gk;
    } else {
      acc.left[k] += Lerp(Sample(data, a), s.loop ? Sample(data, b) : 0.0f, s.pos) * gk;
      acc.right[k] += Lerp(Sample(data, a + 1), s.loop ? Sample(data, b + 1) : 0.0f, s.pos) * gk;
    }
    s.pos += s.step;
    ++done;
  }
  return done;
}

int MixSource(const mixing::MonoLoops& loops, Source& s, int n, float g, float dg, Bus& acc, int at) {
  if (!s.HasData()) return 0;
  return s.ints ? MixFrom(loops, s.ints, s, n, g, dg, acc, at) : MixFrom(loops, s.floats, s, n, g, dg, acc, at);
}

// An attack rises fast at first and settles gently into the held level; a release
// falls from it along a quarter cosine, smooth at both ends.
inline float AttackCurve(float x) {
  const float r = 1.0f - x;
  return x >= 1.0f ? 1.0f : 1.0f - r * r * r;
}
inline float ReleaseCurve(float x) { return x >= 1.0f ? 0.0f : std::cos(1.57079633f * x); }

// The sound of a voice after a Stop or restart, ringing down.
struct Tail {
  Source src;
  float gain = 0;  // the level when the release began
  int length = 0;
  int done = 0;
  bool bellows = false;
  uint64_t seq = 0;  // command that started it; its clip stays alive until done
  bool sounding() const { return done < length; }
};

struct RenderVoice {
  Source src;
  int frequency = Mixer::kSampleRate;
  float pitch = 1;
  float volume = 1;  // target
  float gain = 1;    // applied, glides towards volume
  uint32_t generation = 0;
  bool playing = false;
  bool fresh = false;  // started but not yet heard: restarting it needs no fade
  bool bellows = false;
  int attackFrames = 0;  // as set; each start varies it
  int releaseFrames = Mixer::kDeclickFrames;
  int attackLength = 0;  // of the current start; 0 once at full level
  int attackDone = 0;
  // Two, so that a quick second release does not cut off the first.
  std::array<Tail, 2> tails;

  // The level of frame attackDone, taken at its end: the first frame of a start is
  // already heard, if softly.
  float Envelope() const {
    return attackLength > 0 ? AttackCurve(static_cast<float>(attackDone + 1) / static_cast<float>(attackLength)) : 1.0f;
  }
  bool Audible() const { return playing || tails[0].sounding() || tails[1].sounding(); }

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

// About 5 s of a take at 48000 Hz: the main thread drains it once a frame.
using TapRing = CommandRing<float, size_t{1} << 18>;

struct Mixer::Impl {
  // ---- shared ----
  CommandRing<Command, kRingCapacity> ring;
  TapRing tap;
  std::atomic<bool> tapOn{false};
  std::array<std::atomic<uint32_t>, kMaxVoices> endedGeneration{};
  std::atomic<uint64_t> safeSeq{0};

  // ---- main thread ----
  std::array<MainVoice, kMaxVoices> main;
  std::deque<Command> overflow;  // commands waiting for room in the ring, in order
  uint64_t sentSeq = 0;
  std::vector<Retired> retired;

  // ---- audio thread ----
  const mixing::MonoLoops& loops = mixing::FastestMonoLoops();
  std::array<RenderVoice, kMaxVoices> voices;
  uint64_t processedSeq = 0;
  Bus dry;  // voices on their own
  Bus air;  // voices on the bellows, before the bellows gain
  std::array<float, kMaxVoices + 1> bellowsGainFor{};  // by the number of open voices
  float bellowsGain = 1;
  float bellowsCoefficient = 0;
  // The voices that sound (playing or ringing down), by index: the only ones a block
  // visits. Kept in index order, so the sum adds them up as a scan of all would.
  std::array<uint16_t, kMaxVoices> live{};
  int liveCount = 0;
  std::array<bool, kMaxVoices> listed{};
  std::array<float, kBlock + 1> bellowsDecay{};  // (1 - coefficient)^k
  float limiterEnvelope = 0;
  float limiterRelease = 0;
  float master = 1;  // applied master volume, gliding towards masterTarget
  float masterTarget = 1;
  std::array<float, kBlock + 1> masterDecay{};  // as bellowsDecay, for the master's glide
  Reverb reverb;
  alignas(64) float tapBlock[kBlock];
  // Finish's steps, a block at a time.
  alignas(64) float finishLeft[kBlock];
  alignas(64) float finishRight[kBlock];
  alignas(64) float finishLevel[kBlock];
  uint64_t randomState = 0x9E3779B97F4A7C15ull;  // the same every run: a replay sounds alike

  Impl() {
    bellowsGainFor[0] = 1;  // nothing draws air: the bellows refill
    for (int n = 1; n <= kMaxVoices; ++n)
      bellowsGainFor[n] = std::pow(static_cast<float>(n), -Mixer::kBellowsExponent);
    bellowsCoefficient = 1.0f - std::exp(-1.0f / (Mixer::kBellowsGlideSeconds * Mixer::kSampleRate));
    limiterRelease = std::exp(-1.0f / (Mixer::kLimiterReleaseSeconds * Mixer::kSampleRate));
    // exp(-k / glide frames) = (1 - coefficient)^k of a one-pole glide, rounded once.
    for (int k = 0; k <= kBlock; ++k) {
      bellowsDecay[k] = static_cast<float>(
          std::exp(-k / (static_cast<double>(Mixer::kBellowsGlideSeconds) * Mixer::kSampleRate)));
      masterDecay[k] = static_cast<float>(std::exp(-k / (kMasterGlideSeconds * Mixer::kSampleRate)));
    }
  }

  // Puts a voice that may have begun to sound on the live list (in index order).
  void MakeLive(int index) {
    if (listed[index] || !voices[index].Audible()) return;
    listed[index] = true;
    int at = liveCount++;
    for (; at > 0 && live[at - 1] > index; --at) live[at] = live[at - 1];
    live[at] = static_cast<uint16_t>(index);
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

  float NextRandom() {  // xorshift64*, uniform in [-1, 1)
    randomState ^= randomState >> 12;
    randomState ^= randomState << 25;
    randomState ^= randomState >> 27;
    const uint64_t v = randomState * 0x2545F4914F6CDD1Dull;
    return static_cast<float>(static_cast<double>(v >> 11) * (2.0 / 9007199254740992.0) - 1.0);
  }

  void StartTail(RenderVoice& v, uint64_t seq) {
    const float level = v.gain * v.Envelope();
    if (!v.playing || v.fresh || level <= 0.0f) return;
    // A free slot, else the one nearer its end.
    Tail& t = !v.tails[0].sounding() ? v.tails[0]
              : !v.tails[1].sounding() ? v.tails[1]
              : (v.tails[0].length - v.tails[0].done < v.tails[1].length - v.tails[1].done ? v.tails[0] : v.tails[1]);
    t.src = v.src;
    t.gain = level;
    t.length = v.releaseFrames;
    t.done = 0;
    t.bellows = v.bellows;
    t.seq = seq;
  }

  void Apply(const Command& c, uint64_t seq) {
    if (c.op == Op::SetMaster) {
      masterTarget = c.value;
      return;
    }
    if (c.op == Op::SetReverb) {
      reverb.Set(static_cast<Reverb::Kind>(c.generation), c.value);
      return;
    }
    ApplyToVoice(c, seq);
    MakeLive(c.voice);
  }

  void ApplyToVoice(const Command& c, uint64_t seq) {
    RenderVoice& v = voices[c.voice];
    switch (c.op) {
      case Op::SetClip:
        StartTail(v, seq);
        v.playing = false;
        v.src.floats = c.clip ? c.clip->data() : nullptr;
        v.src.ints = c.clip ? c.clip->pcm16() : nullptr;
        v.src.frames = c.clip ? static_cast<uint32_t>(c.clip->frames()) : 0;
        v.src.channels = c.clip ? static_cast<uint32_t>(c.clip->channels()) : 1;
        v.src.loopStart = c.clip ? static_cast<uint32_t>(c.clip->loopStart()) : 0;
        v.src.loopEnd = c.clip ? static_cast<uint32_t>(c.clip->loopEnd()) : 0;
        v.frequency = c.clip ? c.clip->frequency() : Mixer::kSampleRate;
        v.UpdateStep();
        break;
      case Op::Play:
        StartTail(v, seq);
        v.generation = c.generation;
        v.src.pos = 0;
        v.gain = v.volume;
        v.playing = v.src.HasData();
        v.fresh = true;
        v.attackDone = 0;
        v.attackLength = v.attackFrames > 0
                             ? std::max(1, static_cast<int>(static_cast<float>(v.attackFrames) *
                                                            (1.0f + Mixer::kAttackVariation * NextRandom())))
                             : 0;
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
      case Op::SetAttack:
        v.attackFrames = static_cast<int>(c.value * Mixer::kSampleRate + 0.5f);
        break;
      case Op::SetRelease:
        v.releaseFrames = std::max(Mixer::kDeclickFrames, static_cast<int>(c.value * Mixer::kSampleRate + 0.5f));
        break;
      case Op::SetBellows:
        v.bellows = c.value != 0.0f;
        break;
      case Op::SetMaster:
      case Op::SetReverb:
        break;
      case Op::Destroy: {
        StartTail(v, seq);
        const std::array<Tail, 2> tails = v.tails;
        v = RenderVoice{};
        v.tails = tails;
        break;
      }
    }
  }

  // Envelopes are drawn in straight pieces that start at whole multiples of
  // kEnvelopeStep of their own time, so the sound does not depend on how Render is
  // sliced.
  void MixTail(Tail& t, int n) {
    Bus& bus = t.bellows ? air : dry;
    int k = 0;
    while (k < n && t.sounding()) {
      const int m = std::min({n - k, kEnvelopeStep - t.done % kEnvelopeStep, t.length - t.done});
      const float g0 = t.gain * ReleaseCurve(static_cast<float>(t.done) / static_cast<float>(t.length));
      const float g1 = t.gain * ReleaseCurve(static_cast<float>(t.done + m) / static_cast<float>(t.length));
      const int got = MixSource(loops, t.src, m, g0, (g1 - g0) / static_cast<float>(m), bus, k);
      t.done = got < m ? t.length : t.done + m;
      k += m;
    }
  }

  void MixVoice(int index, int n) {
    RenderVoice& v = voices[index];
    for (Tail& t : v.tails) MixTail(t, n);
    if (!v.playing) return;
    Bus& bus = v.bellows ? air : dry;
    int done = 0;
    bool ended = false;
    while (done < n && !ended) {
      int m = n - done;
      const bool gliding = v.gain != v.volume;
      int full = 0;
      if (gliding) {
        full = std::max(1, static_cast<int>(std::ceil(std::fabs(v.volume - v.gain) / kGainStep)));
        m = std::min(m, full);
      }
      if (v.attackLength > 0)
        m = std::min({m, kEnvelopeStep - v.attackDone % kEnvelopeStep, v.attackLength - v.attackDone});
      const float gainEnd = !gliding     ? v.gain
                            : m == full ? v.volume
                                        : v.gain + std::copysign(kGainStep, v.volume - v.gain) * static_cast<float>(m);
      const float g0 = v.gain * v.Envelope();
      v.gain = gainEnd;
      if (v.attackLength > 0) v.attackDone += m;
      const float g1 = v.gain * v.Envelope();
      if (v.attackLength > 0 && v.attackDone >= v.attackLength) v.attackLength = 0;
      const int got = MixSource(loops, v.src, m, g0, (g1 - g0) / static_cast<float>(m), bus, done);
      ended = got < m;
      done += m;
    }
    v.fresh = false;
    if (ended) {
      v.playing = false;
      endedGeneration[index].store(v.generation, std::memory_order_release);
    }
  }

  // Master gain, bellows gain, the reverb and the limiter, frame by frame. The
  // limiter's envelope jumps up to each new peak and falls back slowly; the gain maps it
  // through a curve that leaves everything below the knee alone and above it bends
  // smoothly (slope 1 at the knee, a rational curve: cheaper than tanh) towards the
  // ceiling. Since the envelope is never below the frame's own peak and curve(e) / e
  // falls as e grows, no frame comes out above the ceiling, without looking ahead.
  // In passes over the block: the sums and their peaks (four frames at a time), the
  // reverb when it sounds, the envelope (a running maximum, one frame after the other),
  // the gains and the output (four at a time). The bellows and master gains glide
  // towards their targets along the closed form of a one-pole glide.
  void Finish(float* __restrict out, int n, float bellowsTarget) {
    const float from = bellowsGain - bellowsTarget;
    const float masterFrom = master - masterTarget;
    FinishSums(n, from, bellowsTarget, masterFrom);
    if (!reverb.Idle() || reverb.kind() != Reverb::Kind::Off) {
      for (int i = 0; i < n; ++i) {
        reverb.ProcessFrame(finishLeft[i], finishRight[i]);
        finishLevel[i] = std::max(std::fabs(finishLeft[i]), std::fabs(finishRight[i]));
      }
    }
    float env = limiterEnvelope;
    FinishOut(n, out, env);
    bellowsGain = bellowsTarget + from * bellowsDecay[n];
    const float m = masterTarget + masterFrom * masterDecay[n];
    master = std::fabs(m - masterTarget) < 1e-6f ? masterTarget : m;
    limiterEnvelope = env < 1e-30f ? 0.0f : env;  // long silence: no denormal arithmetic
  }

  // The sums after the master and bellows gains, NaN or infinity (from a broken clip)
  // made silence, and each frame's peak.
  void FinishSums(int n, float from, float target, float masterFrom) {
    float* __restrict l = finishLeft;
    float* __restrict r = finishRight;
    float* __restrict level = finishLevel;
    int i = 0;
#ifdef SONARIS_VECTORS
    using simd::Float4;
    for (; i + 4 <= n; i += 4) {
      const Float4 b = target + from * simd::Load<Float4>(&bellowsDecay[i + 1]);
      const Float4 gain = kMasterGain * (masterTarget + masterFrom * simd::Load<Float4>(&masterDecay[i + 1]));
      const Float4 dm = simd::Load<Float4>(dry.mono + i), am = simd::Load<Float4>(air.mono + i);
      Float4 lv = gain * (dm + simd::Load<Float4>(dry.left + i) + b * (am + simd::Load<Float4>(air.left + i)));
      Float4 rv = gain * (dm + simd::Load<Float4>(dry.right + i) + b * (am + simd::Load<Float4>(air.right + i)));
      lv = simd::Select(simd::Abs(lv) < 1e30f, lv, simd::Splat(0));
      rv = simd::Select(simd::Abs(rv) < 1e30f, rv, simd::Splat(0));
      simd::Store(l + i, lv);
      simd::Store(r + i, rv);
      simd::Store(level + i, simd::Max(simd::Abs(lv), simd::Abs(rv)));
    }
#endif
    for (; i < n; ++i) {
      const float b = target + from * bellowsDecay[i + 1];
      const float gain = kMasterGain * (masterTarget + masterFrom * masterDecay[i + 1]);
      float lv = gain * (dry.mono[i] + dry.left[i] + b * (air.mono[i] + air.left[i]));
      float rv = gain * (dry.mono[i] + dry.right[i] + b * (air.mono[i] + air.right[i]));
      lv = std::fabs(lv) < 1e30f ? lv : 0.0f;
      rv = std::fabs(rv) < 1e30f ? rv : 0.0f;
      l[i] = lv;
      r[i] = rv;
      level[i] = std::max(std::fabs(lv), std::fabs(rv));
    }
  }

  // The envelope over the frames' levels, and out = the sums at the gain of their
  // envelope, interleaved; the clamp is the guarantee (the limiter keeps inside
  // already). The envelope is a chain from frame to frame, drawn here beside the
  // output's lanes so that the two overlap rather than run one after the other.
  void FinishOut(int n, float* __restrict out, float& envelopeAt) const {
    constexpr float kKnee = Mixer::kLimiterKnee;
    constexpr float kRange = Mixer::kLimiterCeiling - Mixer::kLimiterKnee;
    const float* __restrict l = finishLeft;
    const float* __restrict r = finishRight;
    const float* __restrict level = finishLevel;
    const float release = limiterRelease;
    float e = envelopeAt;
    int i = 0;
#ifdef SONARIS_VECTORS
    using simd::Float4;
    for (; i + 4 <= n; i += 4) {
      const float e0 = std::max(level[i], e * release), e1 = std::max(level[i + 1], e0 * release);
      const float e2 = std::max(level[i + 2], e1 * release), e3 = std::max(level[i + 3], e2 * release);
      e = e3;
      const Float4 env = {e0, e1, e2, e3};
      const Float4 bent = (kKnee + kRange * (env - kKnee) / (kRange + env - kKnee)) / env;
      const Float4 g = simd::Select(env > kKnee, bent, simd::Splat(1));
      const Float4 lv = simd::Min(simd::Splat(1), simd::Max(simd::Splat(-1), simd::Load<Float4>(l + i) * g));
      const Float4 rv = simd::Min(simd::Splat(1), simd::Max(simd::Splat(-1), simd::Load<Float4>(r + i) * g));
      simd::Store(out + 2 * i, __builtin_shufflevector(lv, rv, 0, 4, 1, 5));
      simd::Store(out + 2 * i + 4, __builtin_shufflevector(lv, rv, 2, 6, 3, 7));
    }
#endif
    for (; i < n; ++i) {
      e = std::max(level[i], e * release);
      const float env = e;
      const float g = env > kKnee ? (kKnee + kRange * (env - kKnee) / (kRange + env - kKnee)) / env : 1.0f;
      out[2 * i] = std::min(1.0f, std::max(-1.0f, l[i] * g));
      out[2 * i + 1] = std::min(1.0f, std::max(-1.0f, r[i] * g));
    }
    envelopeAt = e;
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
      dry.Clear(n);
      air.Clear(n);
      int open = 0;
      int kept = 0;
      for (int j = 0; j < liveCount; ++j) {
        const int i = live[j];
        RenderVoice& v = voices[i];
        open += v.playing && v.bellows;
        MixVoice(i, n);
        if (v.Audible())
          live[kept++] = static_cast<uint16_t>(i);
        else
          listed[i] = false;
      }
      liveCount = kept;
      float* done = out + 2 * static_cast<size_t>(offset);
      Finish(done, n, bellowsGainFor[open]);
      if (tapOn.load(std::memory_order_acquire)) {
        for (int i = 0; i < n; ++i) tapBlock[i] = 0.5f * (done[2 * i] + done[2 * i + 1]);
        tap.Write(tapBlock, static_cast<size_t>(n));
      }
    }
    // Clips still heard in a release stay alive until it is over.
    uint64_t safe = processedSeq;
    for (int j = 0; j < liveCount; ++j) {
      for (const Tail& t : voices[live[j]].tails)
        if (t.sounding()) safe = std::min(safe, t.seq - 1);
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

void Mixer::SetAttack(int voice, float seconds) {
  if (!impl_->Valid(voice)) return;
  impl_->Send(Op::SetAttack, voice, std::isnan(seconds) ? 0.0f : std::clamp(seconds, 0.0f, 10.0f));
}

void Mixer::SetRelease(int voice, float seconds) {
  if (!impl_->Valid(voice)) return;
  impl_->Send(Op::SetRelease, voice, std::isnan(seconds) ? 0.0f : std::clamp(seconds, 0.0f, 10.0f));
}

void Mixer::SetMasterVolume(float volume) {
  impl_->Send(Op::SetMaster, 0, std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f));
}

void Mixer::SetReverb(Reverb::Kind kind, float wet) {
  impl_->Send(Op::SetReverb, 0, std::isnan(wet) ? 0.0f : std::clamp(wet, 0.0f, 1.0f), static_cast<uint32_t>(kind));
}

void Mixer::SetOutputTap(bool on) {
  if (on) {
    // What a stopped take left behind; the audio side writes nothing while the tap is off
    // (but for the block it may be finishing, which this also drops).
    float sink[1024];
    while (impl_->tap.Read(sink, 1024) > 0) {
    }
  }
  impl_->tapOn.store(on, std::memory_order_release);
}

size_t Mixer::ReadOutputTap(float* out, size_t max) { return out ? impl_->tap.Read(out, max) : 0; }

void Mixer::SetBellows(int voice, bool onBellows) {
  if (!impl_->Valid(voice)) return;
  impl_->Send(Op::SetBellows, voice, onBellows ? 1.0f : 0.0f);
}

bool Mixer::IsPlaying(int voice) const {
  if (!impl_->Valid(voice)) return false;
  const MainVoice& m = impl_->main[voice];
  return m.playing && impl_->endedGeneration[voice].load(std::memory_order_acquire) != m.generation;
}

bool Mixer::InUse() const {
  if (impl_->tapOn.load(std::memory_order_acquire)) return true;
  for (int voice = 0; voice < kMaxVoices; ++voice)
    if (IsPlaying(voice)) return true;
  return false;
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
