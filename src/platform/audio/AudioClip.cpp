/*
 * Builds clips over one of three stores (an owned float array, an owned 16-bit array, or 16-bit
 * samples borrowed from a keeper) and copies samples in and out as floats. The two owning
 * factories share Make, which turns a bad size or a failed allocation into nullptr. A set pcm16_
 * makes GetData convert from 16-bit, while SetData goes by ints_, which a borrowed clip leaves
 * null. Both take counts in samples but offsets in frames.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace engine {

AudioClip::AudioClip(std::string name, int frames, int channels, int frequency, SampleFormat format)
    : name_(std::move(name)), frames_(frames), channels_(channels), frequency_(frequency), format_(format),
      count_(static_cast<size_t>(frames) * static_cast<size_t>(channels)) {}

std::shared_ptr<AudioClip> AudioClip::Make(std::string name, int frames, int channels, int frequency,
                                           SampleFormat format, bool zero) {
  if (frames < 0 || channels < 1 || frequency < 1) return nullptr;
  const uint64_t samples = static_cast<uint64_t>(frames) * static_cast<uint64_t>(channels);
  // The bound uses the wider sample type, so it covers 16-bit clips too.
  if (samples > std::numeric_limits<size_t>::max() / sizeof(float)) return nullptr;
  try {
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), frames, channels, frequency, format));
    const size_t n = clip->count_;
    if (format == SampleFormat::Int16) {
      clip->ints_ = zero ? std::make_unique<int16_t[]>(n) : std::make_unique_for_overwrite<int16_t[]>(n);
      clip->pcm16_ = clip->ints_.get();
    } else {
      clip->floats_ = zero ? std::make_unique<float[]>(n) : std::make_unique_for_overwrite<float[]>(n);
    }
    return clip;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int frames, int channels, int frequency) {
  return Make(std::move(name), frames, channels, frequency, SampleFormat::Float32, true);
}

std::shared_ptr<AudioClip> AudioClip::CreateForOverwrite(std::string name, int frames, int channels, int frequency,
                                                         SampleFormat format) {
  return Make(std::move(name), frames, channels, frequency, format, false);
}

std::shared_ptr<AudioClip> AudioClip::OverSamples(std::string name, int frames, int channels, int frequency,
                                                  const int16_t* samples, std::shared_ptr<const void> keeper) {
  // A keeper is required because it marks the clip as borrowed: without one, SetData would go on
  // to copy into floats_, which is null here.
  if (frames < 0 || channels < 1 || frequency < 1 || !samples || !keeper) return nullptr;
  try {
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), frames, channels, frequency, SampleFormat::Int16));
    // Never written through: SetData refuses a borrowed clip.
    clip->pcm16_ = const_cast<int16_t*>(samples);
    clip->keeper_ = std::move(keeper);
    return clip;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool AudioClip::SetLoopRegion(int start, int end) {
  // An accepted end is at least 1, so it cannot be mistaken for the -1 that means the clip's end.
  if (start < 0 || start >= end || end > frames_) return false;
  loopStart_ = start;
  loopEnd_ = end;
  return true;
}

bool AudioClip::InRange(size_t count, int offsetFrames) const {
  if (offsetFrames < 0) return false;
  const size_t start = static_cast<size_t>(offsetFrames) * static_cast<size_t>(channels_);
  // Subtracting after the first test cannot wrap, as start + count could. With 100 stereo frames
  // (200 samples), offset 90 starts at 180: 20 samples pass, 21 fail.
  return start <= count_ && count <= count_ - start;
}

bool AudioClip::GetData(float* out, size_t count, int offsetFrames) const {
  if (!InRange(count, offsetFrames) || (count > 0 && !out)) return false;
  const size_t start = static_cast<size_t>(offsetFrames) * static_cast<size_t>(channels_);
  if (pcm16_) {
    for (size_t i = 0; i < count; ++i) out[i] = pcm16_[start + i] * (1.0f / 32768);
  } else if (count > 0) {
    std::copy_n(floats_.get() + start, count, out);
  }
  return true;
}

bool AudioClip::SetData(const float* in, size_t count, int offsetFrames) {
  if (keeper_ || !InRange(count, offsetFrames) || (count > 0 && !in)) return false;
  const size_t start = static_cast<size_t>(offsetFrames) * static_cast<size_t>(channels_);
  if (ints_) {
    for (size_t i = 0; i < count; ++i) {
      const float v = std::nearbyint(in[i] * 32768.0f);
      // NaN fails v == v and is stored as 0. Clamping comes before the cast, which is undefined
      // out of range: 1.0 scales to 32768 and is stored as 32767.
      ints_[start + i] = static_cast<int16_t>(v == v ? std::clamp(v, -32768.0f, 32767.0f) : 0.0f);
    }
  } else if (count > 0) {
    std::copy_n(in, count, floats_.get() + start);
  }
  return true;
}

}  // namespace engine
