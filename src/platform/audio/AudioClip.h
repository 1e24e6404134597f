// AudioClip: a block of PCM sound held as interleaved samples, with its name, frame
// count, channel count and sample rate, and the region a looping voice repeats (the
// whole clip unless the clip says otherwise, e.g. from a WAV file's sample loop).
// Samples are 32-bit floats, or 16-bit integers for sound that came as 16-bit PCM (half
// the memory; the mixer converts them as it plays, exactly as the WAV reader would).
// The size is fixed at creation so the mixer can read a clip while the main thread
// holds it; set the loop region before the clip is handed to a voice. Depends on the
// standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

enum class SampleFormat : uint8_t { Float32, Int16 };

class AudioClip {
 public:
  // Zero-filled float clip; nullptr when frames < 0, channels < 1 or frequency < 1 (or
  // the sample count would not fit in memory).
  static std::shared_ptr<AudioClip> Create(std::string name, int frames, int channels, int frequency);
  // The same, of either format, with the samples left unset: for a reader that writes
  // every one of them at once (filling what is overwritten anyway costs a start-up).
  static std::shared_ptr<AudioClip> CreateForOverwrite(std::string name, int frames, int channels, int frequency,
                                                       SampleFormat format = SampleFormat::Float32);
  // A 16-bit clip over samples kept elsewhere (a WAV file mapped into memory), with no
  // copy of them: `keeper` is held as long as the clip lives. Its samples are read-only
  // (SetData refuses); nullptr on the same bad sizes as Create, or without samples.
  static std::shared_ptr<AudioClip> OverSamples(std::string name, int frames, int channels, int frequency,
                                                const int16_t* samples, std::shared_ptr<const void> keeper);

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  int frames() const { return frames_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  SampleFormat format() const { return format_; }
  double length() const { return static_cast<double>(frames_) / frequency_; }  // seconds
  size_t sampleCount() const { return count_; }                               // frames * channels

  // A looping voice plays up to loopEnd (exclusive) and goes on from loopStart.
  int loopStart() const { return loopStart_; }
  int loopEnd() const { return loopEnd_ < 0 ? frames_ : loopEnd_; }
  // False (nothing changed) unless 0 <= start < end <= frames.
  bool SetLoopRegion(int start, int end);

  // The samples of a float clip (nullptr for a 16-bit one).
  const float* data() const { return floats_.get(); }
  float* data() { return floats_.get(); }
  // The samples of a 16-bit clip (nullptr for a float one); full scale is 32768.
  const int16_t* pcm16() const { return pcm16_; }
  int16_t* pcm16() { return pcm16_; }
  // Whether the samples are another's (OverSamples).
  bool borrowed() const { return keeper_ != nullptr; }

  // Copies `count` samples as floats starting at frame `offsetFrames`; false (nothing
  // copied) when that range is not wholly inside the clip. A 16-bit clip converts each
  // way (SetData rounds to the nearest step and clamps to the 16-bit range).
  bool GetData(float* out, size_t count, int offsetFrames = 0) const;
  bool SetData(const float* in, size_t count, int offsetFrames = 0);

 private:
  AudioClip(std::string name, int frames, int channels, int frequency, SampleFormat format);
  static std::shared_ptr<AudioClip> Make(std::string name, int frames, int channels, int frequency,
                                         SampleFormat format, bool zero);
  bool InRange(size_t count, int offsetFrames) const;

  std::string name_;
  int frames_;
  int channels_;
  int frequency_;
  SampleFormat format_;
  int loopStart_ = 0;
  int loopEnd_ = -1;  // -1: the end of the clip
  size_t count_ = 0;
  std::unique_ptr<float[]> floats_;
  std::unique_ptr<int16_t[]> ints_;
  int16_t* pcm16_ = nullptr;  // ints_, or the samples of keeper_
  std::shared_ptr<const void> keeper_;
};

}  // namespace engine
