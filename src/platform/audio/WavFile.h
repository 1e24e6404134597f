// WAV files: reading RIFF/WAVE into an AudioClip, and a streaming 16-bit PCM writer.
// The reader accepts any chunk order, skips chunks it does not know and handles the
// pad byte after odd-sized chunks; it takes PCM of 8, 16, 24 and 32 bits and IEEE
// float of 32 or 64 bits (also inside WAVE_FORMAT_EXTENSIBLE), any channel count.
// The first sample loop of a 'smpl' chunk becomes the clip's loop region.
// A damaged file gives an error text, never a crash or a read past the buffer.
// Depends on the standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace engine {

struct WavLoadResult {
  std::shared_ptr<AudioClip> clip;
  std::string error;  // empty on success
};

WavLoadResult LoadWav(const std::string& path, const std::string& clipName);
WavLoadResult DecodeWav(const uint8_t* bytes, size_t size, const std::string& clipName);

// Clamps to [-1, 1], scales by 32767 and truncates toward zero; NaN gives 0.
int16_t FloatToPcm16(float v);

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates (or truncates) the file and writes a header whose sizes Close() patches.
  bool Open(const std::string& path, int channels, int sampleRate);
  // Appends interleaved frames; converted into a buffer that is written in large pieces.
  bool Write(const float* interleaved, size_t frames);
  // Flushes and patches the RIFF and data sizes. Safe to call twice (the second call
  // only reports how the first went).
  bool Close();
  bool isOpen() const { return file_ != nullptr; }
  const std::string& error() const { return error_; }

 private:
  bool Flush();
  bool Fail(std::string message);

  std::FILE* file_ = nullptr;
  std::string error_;
  int channels_ = 0;
  uint64_t dataBytes_ = 0;
  std::vector<uint8_t> buffer_;
};

}  // namespace engine
