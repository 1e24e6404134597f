// AudioClip: a block of PCM sound held as interleaved 32-bit floats, with its name,
// frame count, channel count and sample rate, and the region a looping voice repeats
// (the whole clip unless the clip says otherwise, e.g. from a WAV file's sample loop).
// The size is fixed at creation so the mixer can read a clip while the main thread
// holds it; set the loop region before the clip is handed to a voice. Depends on the
// standard library only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  // Zero-filled clip; nullptr when frames < 0, channels < 1 or frequency < 1 (or the
  // sample count would not fit in memory).
  static std::shared_ptr<AudioClip> Create(std::string name, int frames, int channels, int frequency);

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  int frames() const { return frames_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  double length() const { return static_cast<double>(frames_) / frequency_; }  // seconds
  size_t sampleCount() const { return samples_.size(); }                        // frames * channels

  // A looping voice plays up to loopEnd (exclusive) and goes on from loopStart.
  int loopStart() const { return loopStart_; }
  int loopEnd() const { return loopEnd_ < 0 ? frames_ : loopEnd_; }
  // False (nothing changed) unless 0 <= start < end <= frames.
  bool SetLoopRegion(int start, int end);

  const float* data() const { return samples_.data(); }
  float* data() { return samples_.data(); }

  // Copies `count` samples starting at frame `offsetFrames`; false (nothing copied) when
  // that range is not wholly inside the clip.
  bool GetData(float* out, size_t count, int offsetFrames = 0) const;
  bool SetData(const float* in, size_t count, int offsetFrames = 0);

 private:
  AudioClip(std::string name, int frames, int channels, int frequency);
  bool InRange(size_t count, int offsetFrames) const;

  std::string name_;
  int frames_;
  int channels_;
  int frequency_;
  int loopStart_ = 0;
  int loopEnd_ = -1;  // -1: the end of the clip
  std::vector<float> samples_;
};

}  // namespace engine
