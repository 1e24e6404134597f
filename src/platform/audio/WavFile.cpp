#include "platform/audio/WavFile.h"

#include "platform/audio/Vectors.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace engine {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Everything after the first two bytes of the KSDATAFORMAT_SUBTYPE_* GUIDs.
constexpr uint8_t kSubtypeTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr size_t kMaxFileBytes = size_t{1} << 31;  // a clip of 2 GiB is not a sound we play

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// Chunk ids are shown as text where printable so the error says which chunk broke.
std::string ChunkName(const uint8_t* p) {
  std::string s = "'";
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>(p[i]);
    if (c >= 0x20 && c < 0x7F) {
      s += c;
    } else {
      static const char kHex[] = "0123456789abcdef";
      s += "\\x";
      s += kHex[p[i] >> 4];
      s += kHex[p[i] & 15];
    }
  }
  return s + "'";
}

WavLoadResult Fail(std::string message) { return {nullptr, std::move(message), {}}; }

struct Format {
  uint16_t tag = 0;  // PCM or float, after unwrapping EXTENSIBLE
  uint32_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t blockAlign = 0;
  uint32_t bits = 0;
};

// Returns an error text, empty when the fmt chunk describes something we can decode.
std::string ParseFormat(const uint8_t* p, uint32_t size, Format& f) {
  if (size < 16) return "fmt chunk too short (" + std::to_string(size) + " bytes, need 16)";
  f.tag = Le16(p);
  f.channels = Le16(p + 2);
  f.sampleRate = Le32(p + 4);
  f.blockAlign = Le16(p + 12);
  f.bits = Le16(p + 14);
  if (f.tag == kFormatExtensible) {
    if (size < 40) return "WAVE_FORMAT_EXTENSIBLE fmt chunk too short (" + std::to_string(size) + " bytes, need 40)";
    if (std::memcmp(p + 26, kSubtypeTail, sizeof kSubtypeTail) != 0) return "unknown WAVE_FORMAT_EXTENSIBLE sub-format";
    f.tag = Le16(p + 24);
  }
  if (f.channels == 0) return "fmt chunk says zero channels";
  if (f.sampleRate == 0) return "fmt chunk says a sample rate of 0 Hz";
  if (f.sampleRate > static_cast<uint32_t>(INT_MAX)) return "sample rate " + std::to_string(f.sampleRate) + " Hz is out of range";
  if (f.tag == kFormatPcm) {
    if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32)
      return "unsupported PCM sample size of " + std::to_string(f.bits) + " bits";
  } else if (f.tag == kFormatFloat) {
    if (f.bits != 32 && f.bits != 64) return "unsupported float sample size of " + std::to_string(f.bits) + " bits";
  } else {
    return "unsupported sample format (format tag " + std::to_string(f.tag) + "; only PCM and IEEE float are read)";
  }
  if (f.blockAlign != f.channels * (f.bits / 8))
    return "block align " + std::to_string(f.blockAlign) + " does not match " + std::to_string(f.channels) +
           " channels of " + std::to_string(f.bits) + " bits";
  return {};
}

// Not a number, infinity and a double beyond a float's range (which would become
// infinity) are no sound: silence.
float Sanitize(double v) {
  return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max() ? static_cast<float>(v) : 0.0f;
}

void DecodeSamples(const Format& f, const uint8_t* in, size_t count, float* out) {
  switch (f.bits | (f.tag << 8)) {
    case 8 | (kFormatPcm << 8):
      for (size_t i = 0; i < count; ++i) out[i] = (static_cast<int>(in[i]) - 128) * (1.0f / 128);
      break;
    case 16 | (kFormatPcm << 8):
      for (size_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>(Le16(in + 2 * i)) * (1.0f / 32768);
      break;
    case 24 | (kFormatPcm << 8):
      for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = in + 3 * i;
        // Sign-extend through the top byte of a 32-bit word.
        const int32_t v = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                                               (static_cast<uint32_t>(p[2]) << 24)) >> 8;
        out[i] = static_cast<float>(v * (1.0 / 8388608));
      }
      break;
    case 32 | (kFormatPcm << 8):
      for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(static_cast<int32_t>(Le32(in + 4 * i)) * (1.0 / 2147483648.0));
      break;
    case 32 | (kFormatFloat << 8):
      for (size_t i = 0; i < count; ++i) {
        const uint32_t bits = Le32(in + 4 * i);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        out[i] = Sanitize(v);
      }
      break;
    case 64 | (kFormatFloat << 8):
      for (size_t i = 0; i < count; ++i) {
        const uint64_t bits = Le32(in + 8 * i) | (static_cast<uint64_t>(Le32(in + 8 * i + 4)) << 32);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        out[i] = Sanitize(v);
      }
      break;
  }
}

// The first loop of a 'smpl' chunk becomes the clip's loop region. Its end is the
// last sample of the loop. A loop that does not fit the sound is ignored: the file
// still plays, it only loops as a whole.
void ApplySampleLoop(const uint8_t* p, uint32_t size, AudioClip& clip) {
  constexpr uint32_t kHeader = 36, kLoop = 24;
  if (!p || size < kHeader + kLoop || Le32(p + 28) == 0) return;
  const uint32_t start = Le32(p + kHeader + 8);
  const uint32_t last = Le32(p + kHeader + 12);
  if (last >= static_cast<uint32_t>(clip.frames())) return;
  clip.SetLoopRegion(static_cast<int>(start), static_cast<int>(last) + 1);
}

}  // namespace

namespace {
// DecodeWav; with `keeper` (what keeps `bytes`), a 16-bit clip plays them where they lie.
WavLoadResult Decode(const uint8_t* bytes, size_t size, const std::string& clipName, uint64_t maxDataBytes,
                     bool keepPcm16, std::shared_ptr<const void> keeper) {
  if (!bytes || size < 12) return Fail("too short for a WAV header (" + std::to_string(size) + " bytes)");
  if (std::memcmp(bytes, "RIFX", 4) == 0) return Fail("big-endian RIFX files are not supported");
  if (std::memcmp(bytes, "RIFF", 4) != 0) return Fail("not a RIFF file");
  if (std::memcmp(bytes + 8, "WAVE", 4) != 0) return Fail("RIFF file is not of type WAVE");

  // Chunk sizes are trusted only as far as the bytes we really have.
  const uint8_t* fmt = nullptr;
  uint32_t fmtSize = 0;
  const uint8_t* data = nullptr;
  uint32_t dataSize = 0;
  const uint8_t* smpl = nullptr;
  uint32_t smplSize = 0;
  std::string warning;
  size_t pos = 12;
  while (size - pos >= 8) {
    const uint8_t* header = bytes + pos;
    const uint32_t chunkSize = Le32(header + 4);
    const size_t body = pos + 8;
    const size_t available = size - body;
    const bool isFmt = std::memcmp(header, "fmt ", 4) == 0;
    const bool isData = std::memcmp(header, "data", 4) == 0;
    if (chunkSize > available && isData && !data) {
      // The usual shape of a recording whose writer was stopped: the sound that is
      // there is still the sound.
      warning = "data chunk claims " + std::to_string(chunkSize) + " bytes but only " + std::to_string(available) +
                " remain (the file was cut short)";
      data = bytes + body;
      dataSize = static_cast<uint32_t>(available);
      break;
    }
    if (chunkSize > available) {
      if (fmt && data) break;  // damaged trailing metadata does not spoil the sound
      return Fail((isFmt ? std::string("fmt") : "chunk " + ChunkName(header)) + " at offset " + std::to_string(pos) +
                  " claims " + std::to_string(chunkSize) + " bytes but only " + std::to_string(available) + " remain");
    }
    if (isFmt && !fmt) {
      fmt = bytes + body;
      fmtSize = chunkSize;
    } else if (isData && !data) {
      data = bytes + body;
      dataSize = chunkSize;
    } else if (!smpl && std::memcmp(header, "smpl", 4) == 0) {
      smpl = bytes + body;
      smplSize = chunkSize;
    }
    // Odd-sized chunks are followed by a pad byte, which may be missing at the very end.
    const size_t next = body + chunkSize + (chunkSize & 1u);
    pos = next < size ? next : size;
  }
  if (!fmt) return Fail("no fmt chunk");
  if (!data) return Fail("no data chunk");

  Format f;
  if (std::string err = ParseFormat(fmt, fmtSize, f); !err.empty()) return Fail(err);
  if (maxDataBytes != 0 && dataSize > maxDataBytes)
    return Fail("data chunk of " + std::to_string(dataSize) + " bytes is more than the " +
                std::to_string(maxDataBytes) + " allowed");
  const size_t frames = dataSize / f.blockAlign;  // a partial last frame is dropped
  if (frames > static_cast<size_t>(INT_MAX)) return Fail("data chunk too long");
  const bool asPcm16 = keepPcm16 && f.tag == kFormatPcm && f.bits == 16;
  if (asPcm16 && keeper && std::endian::native == std::endian::little &&
      reinterpret_cast<uintptr_t>(data) % alignof(int16_t) == 0) {
    auto clip = AudioClip::OverSamples(clipName, static_cast<int>(frames), static_cast<int>(f.channels),
                                       static_cast<int>(f.sampleRate), reinterpret_cast<const int16_t*>(data),
                                       std::move(keeper));
    if (!clip) return Fail("out of memory for " + std::to_string(frames) + " frames");
    ApplySampleLoop(smpl, smplSize, *clip);
    return {std::move(clip), {}, std::move(warning)};
  }
  // Every sample is written below: no need to zero them first.
  auto clip = AudioClip::CreateForOverwrite(clipName, static_cast<int>(frames), static_cast<int>(f.channels),
                                            static_cast<int>(f.sampleRate),
                                            asPcm16 ? SampleFormat::Int16 : SampleFormat::Float32);
  if (!clip) return Fail("out of memory for " + std::to_string(frames) + " frames");
  if (asPcm16) {
    int16_t* out = clip->pcm16();
    for (size_t i = 0; i < clip->sampleCount(); ++i) out[i] = static_cast<int16_t>(Le16(data + 2 * i));
  } else {
    DecodeSamples(f, data, clip->sampleCount(), clip->data());
  }
  ApplySampleLoop(smpl, smplSize, *clip);
  return {std::move(clip), {}, std::move(warning)};
}
}  // namespace

WavLoadResult DecodeWav(const uint8_t* bytes, size_t size, const std::string& clipName, uint64_t maxDataBytes,
                        bool keepPcm16) {
  return Decode(bytes, size, clipName, maxDataBytes, keepPcm16, nullptr);
}

namespace {
// Room for a header and metadata around the sound of a file with a size limit.
constexpr uint64_t kMetadataBytes = 1 << 20;

std::string SystemReason(int error) {
  return error == ELOOP ? std::string("it is a symbolic link") : std::strerror(error);
}

// Closes the descriptor on every way out.
struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};
}  // namespace

WavLoadResult LoadWav(const std::string& path, const std::string& clipName, const WavLoadLimits& limits) {
  // Non-blocking so that a FIFO is refused at once instead of waiting for a writer.
  FileDescriptor file;
  file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (limits.followLinks ? 0 : O_NOFOLLOW));
  if (file.fd < 0) return Fail("cannot open: " + SystemReason(errno));
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return Fail(std::string("cannot read its size: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return Fail("not a regular file");
  // The size is checked before anything is read: a huge file must cost nothing.
  const auto length = static_cast<uint64_t>(st.st_size);
  if (length > kMaxFileBytes) return Fail("file is larger than 2 GiB");
  if (limits.maxDataBytes != 0 && length > limits.maxDataBytes + kMetadataBytes)
    return Fail("file of " + std::to_string(length) + " bytes is larger than the " +
                std::to_string(limits.maxDataBytes) + " bytes of sound allowed");
  if (limits.keepPcm16 && limits.mapPcm16 && length > 0) {
    void* at = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.fd, 0);
    if (at != MAP_FAILED) {
      std::shared_ptr<const void> mapping(at, [length](const void* p) { ::munmap(const_cast<void*>(p), length); });
      const auto* bytes = static_cast<const uint8_t*>(at);
      // A clip over the mapping keeps it; any other result lets it go here.
      return Decode(bytes, length, clipName, limits.maxDataBytes, true, std::move(mapping));
    }
    // Not mappable (a file system without it): read as any other file.
  }
  auto bytes = std::make_unique_for_overwrite<uint8_t[]>(length ? length : 1);
  size_t got = 0;
  while (got < length) {
    const ssize_t n = ::read(file.fd, bytes.get() + got, length - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(std::string("read error: ") + std::strerror(errno));
    if (n == 0) break;  // shrank meanwhile: what is there is the file
    got += static_cast<size_t>(n);
  }
  return DecodeWav(bytes.get(), got, clipName, limits.maxDataBytes, limits.keepPcm16);
}

int16_t FloatToPcm16(float v) {
  // Scaled first and clamped with min and max (the same result for every float as
  // clamping to [-1, 1] first): this form lets FloatsToPcm16 run vectorised.
  float s = v * 32767.0f;
  s = s == s ? s : 0.0f;  // NaN
  s = std::min(std::max(s, -32767.0f), 32767.0f);
  return static_cast<int16_t>(static_cast<int32_t>(s));  // truncates toward zero
}

void FloatsToPcm16(const float* in, size_t count, uint8_t* out) {
  size_t i = 0;
#ifdef SONARIS_VECTORS
  // Four at a time, as FloatToPcm16 does each (little-endian, so the 16-bit lanes are
  // the file's bytes already).
  using simd::Float4;
  using simd::Int4;
  typedef int16_t Short4 __attribute__((vector_size(8)));
  for (; i + 4 <= count; i += 4) {
    Float4 s = simd::Load<Float4>(in + i) * 32767.0f;
    s = simd::Select(s == s, s, simd::Splat(0));
    s = simd::Min(simd::Max(s, simd::Splat(-32767.0f)), simd::Splat(32767.0f));
    simd::Store(out + 2 * i, __builtin_convertvector(__builtin_convertvector(s, Int4), Short4));
  }
#endif
  for (; i < count; ++i) {
    const auto u = static_cast<uint16_t>(FloatToPcm16(in[i]));
    out[2 * i] = static_cast<uint8_t>(u);
    out[2 * i + 1] = static_cast<uint8_t>(u >> 8);
  }
}

std::array<uint8_t, kPcm16HeaderBytes> Pcm16WavHeader(uint32_t channels, uint32_t sampleRate, uint32_t dataBytes,
                                                      uint32_t riffSize) {
  std::array<uint8_t, kPcm16HeaderBytes> header{};
  uint8_t* h = header.data();
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, riffSize);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, kFormatPcm);
  Put16(h + 22, channels);  // the low 16 bits
  Put32(h + 24, sampleRate);
  Put32(h + 28, sampleRate * channels * 2);
  Put16(h + 32, channels * 2);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, dataBytes);
  return header;
}

// ---- WavWriter ----

namespace {
constexpr size_t kBufferBytes = 1 << 16;
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;  // RIFF sizes are 32-bit
}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Fail(std::string message) {
  if (error_.empty()) error_ = std::move(message);
  return false;
}

bool WavWriter::Open(const std::string& path, int channels, int sampleRate) {
  if (file_.isOpen()) Close();
  error_.clear();
  dataBytes_ = 0;
  buffer_.clear();
  if (channels < 1 || channels > 32767) return Fail("channel count " + std::to_string(channels) + " out of range");
  if (sampleRate < 1) return Fail("sample rate " + std::to_string(sampleRate) + " out of range");
  if (!file_.Open(path)) return Fail(file_.error());
  channels_ = channels;
  buffer_.reserve(kBufferBytes);
  // The sizes are patched by Close.
  const auto header = Pcm16WavHeader(static_cast<uint32_t>(channels), static_cast<uint32_t>(sampleRate), 0, 36);
  buffer_.insert(buffer_.end(), header.begin(), header.end());
  return true;
}

bool WavWriter::Flush() {
  if (buffer_.empty()) return true;
  const bool ok = file_.Write(buffer_.data(), buffer_.size());
  buffer_.clear();
  if (!ok) return Fail("write failed: " + file_.error());
  return true;
}

bool WavWriter::Write(const float* interleaved, size_t frames) {
  if (!file_.isOpen()) return Fail("not open");
  if (!error_.empty()) return false;
  if (frames == 0) return true;
  if (!interleaved) return Fail("no samples given");
  const uint64_t samples = static_cast<uint64_t>(frames) * static_cast<uint64_t>(channels_);
  if (samples > kMaxDataBytes / 2 || dataBytes_ + samples * 2 > kMaxDataBytes)
    return Fail("too much sound for one WAV file (4 GiB)");
  for (uint64_t done = 0; done < samples;) {
    if (buffer_.size() + 2 > kBufferBytes && !Flush()) return false;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(samples - done, (kBufferBytes - buffer_.size()) / 2));
    const size_t at = buffer_.size();
    buffer_.resize(at + 2 * n);
    FloatsToPcm16(interleaved + done, n, buffer_.data() + at);
    done += n;
  }
  dataBytes_ += samples * 2;
  return true;
}

bool WavWriter::Close() {
  if (!file_.isOpen()) return error_.empty();
  bool ok = error_.empty() && Flush();
  if (ok) {
    uint8_t size[4];
    Put32(size, static_cast<uint32_t>(36 + dataBytes_));
    ok = file_.WriteAt(4, size, 4);
    Put32(size, static_cast<uint32_t>(dataBytes_));
    ok = ok && file_.WriteAt(40, size, 4);
    if (!ok) Fail("cannot patch the header: " + file_.error());
  }
  if (ok && !file_.Commit(AtomicFile::Replace::Allowed)) ok = Fail("cannot finish: " + file_.error());
  file_.Abandon();
  return ok && error_.empty();
}

}  // namespace engine
