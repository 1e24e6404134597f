#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

namespace engine {

AudioClip::AudioClip(std::string name, int frames, int channels, int frequency)
    : name_(std::move(name)), frames_(frames), channels_(channels), frequency_(frequency),
      samples_(static_cast<size_t>(frames) * static_cast<size_t>(channels), 0.0f) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int frames, int channels, int frequency) {
  if (frames < 0 || channels < 1 || frequency < 1) return nullptr;
  const uint64_t samples = static_cast<uint64_t>(frames) * static_cast<uint64_t>(channels);
  if (samples > std::numeric_limits<size_t>::max() / sizeof(float)) return nullptr;
  try {
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), frames, channels, frequency));
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

bool AudioClip::SetLoopRegion(int start, int end) {
  if (start < 0 || start >= end || end > frames_) return false;
  loopStart_ = start;
  loopEnd_ = end;
  return true;
}

bool AudioClip::InRange(size_t count, int offsetFrames) const {
  if (offsetFrames < 0) return false;
  const size_t start = static_cast<size_t>(offsetFrames) * static_cast<size_t>(channels_);
  return start <= samples_.size() && count <= samples_.size() - start;
}

bool AudioClip::GetData(float* out, size_t count, int offsetFrames) const {
  if (!InRange(count, offsetFrames) || (count > 0 && !out)) return false;
  const size_t start = static_cast<size_t>(offsetFrames) * static_cast<size_t>(channels_);
  std::copy_n(samples_.data() + start, count, out);
  return true;
}

bool AudioClip::SetData(const float* in, size_t count, int offsetFrames) {
  if (!InRange(count, offsetFrames) || (count > 0 && !in)) return false;
  const size_t start = static_cast<size_t>(offsetFrames) * static_cast<size_t>(channels_);
  std::copy_n(in, count, samples_.data() + start);
  return true;
}

}  // namespace engine
