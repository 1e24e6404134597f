// WAV files: reading RIFF/WAVE into an AudioClip, and a streaming 16-bit PCM writer.
// The reader accepts any chunk order, skips chunks it does not know and handles the
// pad byte after odd-sized chunks; it takes PCM of 8, 16, 24 and 32 bits and IEEE
// float of 32 or 64 bits (also inside WAVE_FORMAT_EXTENSIBLE), any channel count.
// The first sample loop of a 'smpl' chunk becomes the clip's loop region.
// A damaged file gives an error text, never a crash or a read past the buffer; a file
// cut short inside its samples gives the samples it holds and a warning.
// Depends on the standard library, POSIX file calls and storage/AtomicFile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/storage/AtomicFile.h"

namespace engine {

struct WavLoadResult {
  std::shared_ptr<AudioClip> clip;
  std::string error;    // empty on success
  std::string warning;  // what was wrong with a file that still gave a clip
};

struct WavLoadLimits {
  // False: a symbolic link is refused, not followed.
  bool followLinks = true;
  // The most sound a file may hold, in bytes of its data chunk; 0: no limit of the
  // caller's (the reader never takes files of 2 GiB or more). A file larger than this
  // and a little room for its header and metadata is refused before it is read.
  uint64_t maxDataBytes = 0;
  // True: a 16-bit PCM file gives a clip of 16-bit samples (SampleFormat::Int16), half
  // the memory of floats and the same sound; other files still give float clips.
  bool keepPcm16 = false;
  // With keepPcm16: a 16-bit PCM file is mapped into memory and its clip plays the
  // mapping's samples, with no copy (AudioClip::OverSamples). Every page is mapped at
  // once, so playing never waits for the disk. Only for files nobody changes while the
  // program runs (the voices it ships): a file cut short under a mapping faults.
  bool mapPcm16 = false;
};

// Reads only regular files (a FIFO or a device is refused without blocking).
WavLoadResult LoadWav(const std::string& path, const std::string& clipName, const WavLoadLimits& limits = {});
WavLoadResult DecodeWav(const uint8_t* bytes, size_t size, const std::string& clipName, uint64_t maxDataBytes = 0,
                        bool keepPcm16 = false);

// Clamps to [-1, 1], scales by 32767 and truncates toward zero; NaN gives 0.
int16_t FloatToPcm16(float v);
// FloatToPcm16 over `count` samples, as little-endian bytes (2 * count of them).
void FloatsToPcm16(const float* in, size_t count, uint8_t* out);

// The 44-byte header of a 16-bit PCM WAV file: RIFF, a 16-byte fmt chunk, and the data
// chunk's tag and size, with the samples to follow at once. `riffSize` is the file's
// length minus 8 (36 + dataBytes for a file that holds nothing else).
constexpr size_t kPcm16HeaderBytes = 44;
std::array<uint8_t, kPcm16HeaderBytes> Pcm16WavHeader(uint32_t channels, uint32_t sampleRate, uint32_t dataBytes,
                                                      uint32_t riffSize);

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Starts the file aside of `path` (AtomicFile) with a header whose sizes Close()
  // patches; `path` itself is not touched until Close.
  bool Open(const std::string& path, int channels, int sampleRate);
  // Appends interleaved frames; converted into a buffer that is written in large pieces.
  bool Write(const float* interleaved, size_t frames);
  // Flushes, patches the RIFF and data sizes and puts the file under `path` (replacing
  // the file there: the caller chose the name). After any failure (a full disk among
  // them) the temporary file is removed and whatever `path` held before stays: never a
  // half-written file or a header that disagrees with the samples. Safe to call twice
  // (the second call only reports how the first went).
  bool Close();
  bool isOpen() const { return file_.isOpen(); }
  const std::string& error() const { return error_; }

 private:
  bool Flush();
  bool Fail(std::string message);

  AtomicFile file_;
  std::string error_;
  int channels_ = 0;
  uint64_t dataBytes_ = 0;
  std::vector<uint8_t> buffer_;
};

}  // namespace engine
