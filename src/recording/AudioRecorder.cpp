#include "recording/AudioRecorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/device/Microphone.h"
#include "platform/sound/AudioSource.h"
#include "platform/ui/Widgets.h"
#include "shell/Utils.h"

namespace OV {
namespace fs = std::filesystem;

namespace {
// The recorder always takes the platform's default microphone.
const std::string kDefaultDevice;

void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

bool EndsWithWavIgnoringCase(const std::string& name) {
  static constexpr char kEnding[] = ".wav";
  if (name.size() < 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    char c = name[name.size() - 4 + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kEnding[i]) return false;
  }
  return true;
}
}  // namespace

// --- RecordingFileStream ---------------------------------------------------------

RecordingFileStream::RecordingFileStream(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) Fail("cannot create");
}

RecordingFileStream::~RecordingFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

void RecordingFileStream::Fail(const char* what) const {
  throw std::system_error(errno, std::generic_category(), std::string(what) + " " + path_);
}

void RecordingFileStream::Write(const void* bytes, size_t count) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    // Large writes go in pieces the kernel accepts whole on every platform.
    const size_t piece = std::min<size_t>(count, size_t{1} << 30);
    ssize_t n = ::write(fd_, p, piece);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write");
    }
    if (n == 0) {
      errno = ENOSPC;
      Fail("cannot write");
    }
    p += n;
    count -= static_cast<size_t>(n);
    position_ += static_cast<uint64_t>(n);
  }
}

void RecordingFileStream::Seek(uint64_t offset) {
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) Fail("cannot seek in");
  position_ = offset;
}

uint64_t RecordingFileStream::Length() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) Fail("cannot read the length of");
  return static_cast<uint64_t>(st.st_size);
}

void RecordingFileStream::Sync() {
  if (::fsync(fd_) != 0) Fail("cannot flush");
}

void RecordingFileStream::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail("cannot close");
}

// --- AudioRecorder ---------------------------------------------------------------

void AudioRecorder::Start() { buttonImage = gameObject()->GetComponent<engine::Image>(); }

int AudioRecorder::ChooseFrequency(int minFreq, int maxFreq) {
  return (minFreq == 0 && maxFreq == 0) ? 44100 : maxFreq;
}

void AudioRecorder::OnRecordingButtonPressed() {
  engine::Microphone& mic = engine::Microphone::current();
  if (isRecordingOn) {
    StopAndSave();
    return;
  }
  logger.Log("Recording ON");
  int minFreq = 0, maxFreq = 0;
  mic.GetDeviceCaps(kDefaultDevice, &minFreq, &maxFreq);
  logger.Log("Min: " + std::to_string(minFreq) + ":: Max: " + std::to_string(maxFreq));
  const int frequency = ChooseFrequency(minFreq, maxFreq);
  if (!mic.HasPermission()) {
    StartRoutine(AskMicrophonePermission());
    return;
  }
  logger.Log("user provided microphone permission");
  auto clip = mic.Start(kDefaultDevice, false, kTakeSeconds, frequency);
  if (audioSource) {
    audioSource->setClip(std::move(clip));
  } else {
    logger.Error("The record button has no voice to hold the take");
    mic.End(kDefaultDevice);
  }
  if (buttonImage) buttonImage->sprite = recordingOn;
  isRecordingOn = true;
}

void AudioRecorder::StopAndSave() {
  logger.Log("Recording OFF");
  isRecordingOn = false;
  if (buttonImage) buttonImage->sprite = recordingOff;
  const std::string filename = GetRecordingFileName();
  EndRecording(audioSource);
  const std::string directory = engine::Device::current().persistentDataPath;
  Save(directory, filename, audioSource ? audioSource->clip().get() : nullptr);
}

void AudioRecorder::OnDestroy() {
  if (isRecordingOn) StopAndSave();
}

engine::Routine AudioRecorder::AskMicrophonePermission() {
  engine::Microphone& mic = engine::Microphone::current();
  mic.RequestPermission();
  // Named: GCC 12 mishandles the captures of a temporary awaiter.
  engine::WaitUntil answered{[&mic] { return !mic.permissionPending(); }};
  co_await answered;
  logger.Log(mic.HasPermission() ? "Microphone found" : "Microphone not found");
}

std::string AudioRecorder::GetRecordingFileName() const {
  return "recording-" + std::to_string(engine::Device::current().NowUnixMs()) + ".wav";
}

void AudioRecorder::EndRecording(engine::AudioSource* source) {
  engine::Microphone& mic = engine::Microphone::current();
  if (!source || !source->clip()) {
    mic.End(kDefaultDevice);
    return;
  }
  std::shared_ptr<engine::AudioClip> old = source->clip();
  // A microphone that filled its clip has stopped by itself: the whole clip is the take.
  const bool running = mic.IsRecording(kDefaultDevice) && mic.recordingClip() == old;
  const int position = running ? mic.GetPosition(kDefaultDevice) : old->frames();
  mic.End(kDefaultDevice);
  if (position >= old->frames()) return;  // nothing to cut

  auto cut = engine::AudioClip::Create(old->name(), position, old->channels(), old->frequency());
  if (!cut) {
    logger.Error("No memory to cut the take; it is not saved");
    source->setClip(nullptr);
    return;
  }
  cut->SetData(old->data(), static_cast<size_t>(position) * static_cast<size_t>(old->channels()));
  old.reset();
  source->setClip(std::move(cut));
}

std::string AudioRecorder::TemporaryPath(const std::string& directory, const std::string& filename) {
  // Hidden, and not ending in ".wav", so the recordings list never shows it.
  return directory + "/." + filename + ".part";
}

bool AudioRecorder::Save(const std::string& path, std::string filename, const engine::AudioClip* clip) {
  if (!EndsWithWavIgnoringCase(filename)) filename += ".wav";
  const std::string filepath = path + "/" + filename;
  Utils::Log("Wav file path: " + filepath);
  if (!clip) {
    logger.Error("The microphone gave no recording; nothing is saved to " + filepath);
    return false;
  }
  const std::string temporary = TemporaryPath(path, filename);
  std::unique_ptr<RecordingFileStream> stream;
  try {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) throw std::system_error(ec, "cannot create the directory " + path);
    stream = CreateEmpty(temporary);
    ConvertAndWrite(*stream, *clip);
    WriteHeader(*stream, *clip);
    stream->Sync();
    stream->Close();
    if (::rename(temporary.c_str(), filepath.c_str()) != 0)
      throw std::system_error(errno, std::generic_category(), "cannot rename " + temporary + " to " + filepath);
    // Make the rename itself durable.
    int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  } catch (const std::exception& e) {
    stream.reset();
    std::error_code ignored;
    fs::remove(temporary, ignored);
    logger.Error(std::string("Saving the recording failed: ") + e.what());
    return false;
  }
  return true;
}

std::unique_ptr<RecordingFileStream> AudioRecorder::CreateEmpty(const std::string& filepath) {
  auto stream = std::make_unique<RecordingFileStream>(filepath);
  const uint8_t zeros[HEADER_SIZE] = {};
  stream->Write(zeros, sizeof zeros);
  return stream;
}

int16_t AudioRecorder::ConvertSample(float v) {
  float s = v * 32767.0f;
  s = s == s ? s : 0.0f;  // NaN
  s = std::min(std::max(s, -32767.0f), 32767.0f);
  return static_cast<int16_t>(static_cast<int32_t>(s));
}

void AudioRecorder::ConvertSamples(const float* in, size_t count, uint8_t* out) {
  auto put = [&](size_t i) {
    const auto u = static_cast<uint16_t>(ConvertSample(in[i]));
    out[2 * i] = static_cast<uint8_t>(u);
    out[2 * i + 1] = static_cast<uint8_t>(u >> 8);
  };
  // Fixed-size blocks let the compiler unroll and pair up the conversions (twice as fast
  // as the plain loop at -O2); the tail goes one by one.
  constexpr size_t kBlock = 64;
  size_t i = 0;
  for (; i + kBlock <= count; i += kBlock)
    for (size_t j = 0; j < kBlock; ++j) put(i + j);
  for (; i < count; ++i) put(i);
}

void AudioRecorder::ConvertAndWrite(RecordingFileStream& fileStream, const engine::AudioClip& clip) {
  const size_t values = clip.sampleCount();
  if (values > (std::numeric_limits<uint32_t>::max() - 36) / 2)
    throw std::length_error("the take is too long for a WAV file");
  // Uninitialised: every byte is written by the conversion.
  auto bytes = std::make_unique_for_overwrite<uint8_t[]>(values * 2);
  ConvertSamples(clip.data(), values, bytes.get());
  fileStream.Write(bytes.get(), values * 2);
}

void AudioRecorder::WriteHeader(RecordingFileStream& fileStream, const engine::AudioClip& clip) {
  const auto frequency = static_cast<uint32_t>(clip.frequency());
  const auto channels = static_cast<uint16_t>(clip.channels());
  const auto samples = static_cast<uint32_t>(clip.frames());
  const uint64_t length = fileStream.Length();

  uint8_t h[HEADER_SIZE];
  std::memcpy(h + 0, "RIFF", 4);
  PutU32(h + 4, static_cast<uint32_t>(length - 8));
  std::memcpy(h + 8, "WAVE", 4);
  std::memcpy(h + 12, "fmt ", 4);
  PutU32(h + 16, 16);
  PutU16(h + 20, 1);
  PutU16(h + 22, channels);
  PutU32(h + 24, frequency);
  PutU32(h + 28, frequency * channels * 2);
  PutU16(h + 32, static_cast<uint16_t>(channels * 2));
  PutU16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  PutU32(h + 40, static_cast<uint32_t>(channels) * samples * 2);
  fileStream.Seek(0);
  fileStream.Write(h, sizeof h);
}

}  // namespace OV
