#include "recording/AudioRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <string_view>
#include <system_error>

#include "base/AppData.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/device/Microphone.h"
#include "platform/sound/AudioSource.h"
#include "platform/ui/Widgets.h"
#include "recording/MicrophoneNotice.h"
#include "shell/Utils.h"

namespace OV {
namespace fs = std::filesystem;

namespace {
// The recorder always takes the platform's default microphone.
const std::string kDefaultDevice;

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

// --- AudioRecorder ---------------------------------------------------------------

void AudioRecorder::Awake() {
  // Every instance that wakes listens (a copy made by Instantiate included), and every
  // one that wakes is told OnDestroy, where it stops.
  pauseListener_ =
      engine::Device::current().onApplicationPause.AddListener([this](bool paused) { OnApplicationPause(paused); });
}

void AudioRecorder::Start() {
  buttonImage = gameObject()->GetComponent<engine::Image>();
  const int removed = RemoveUnfinishedSaves(engine::Device::current().persistentDataPath);
  if (removed > 0)
    logger.Log("Removed " + std::to_string(removed) + " unfinished recording file" + (removed == 1 ? "" : "s") +
               " left by an interrupted save");
}

int AudioRecorder::ChooseFrequency(int minFreq, int maxFreq) {
  return (minFreq == 0 && maxFreq == 0) ? 44100 : maxFreq;
}

void AudioRecorder::OnRecordingButtonPressed() {
  engine::Microphone& mic = engine::Microphone::current();
  if (isRecordingOn) {
    StopAndSave();
    return;
  }
  if (AppData::REC_SOURCE != AppData::REC_SOURCE_MIC) {
    StartInstrumentTake(AppData::REC_SOURCE == AppData::REC_SOURCE_BOTH);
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
  std::string why;
  auto clip = mic.Start(kDefaultDevice, false, kTakeSeconds, frequency, &why);
  if (!clip) {
    // A button lit for a take that records nothing would be a failure shown as success.
    logger.Error("The microphone is off (" + why + "); nothing is recorded");
    if (notice) notice->Show(MicrophoneNotice::Reason::Off);
    return;
  }
  if (audioSource) {
    audioSource->setClip(std::move(clip));
  } else {
    logger.Error("The record button has no voice to hold the take");
    mic.End(kDefaultDevice);
  }
  if (buttonImage) buttonImage->sprite = recordingOn;
  isRecordingOn = true;
}

void AudioRecorder::StartInstrumentTake(bool withMicrophone) {
  logger.Log("Recording ON");
  constexpr int kRate = engine::Mixer::kSampleRate;
  auto clip = engine::AudioClip::Create("Instrument", kTakeSeconds * kRate, 1, kRate);
  if (!clip || !audioSource) {
    logger.Error(clip ? "The record button has no voice to hold the take" : "No memory for a take; nothing is recorded");
    return;
  }
  microphonePart_.reset();
  if (withMicrophone) {
    engine::Microphone& mic = engine::Microphone::current();
    std::string why = "no microphone permission";
    // At the mixer's rate, so that the two parts add sample by sample.
    if (mic.HasPermission()) microphonePart_ = mic.Start(kDefaultDevice, false, kTakeSeconds, kRate, &why);
    if (!microphonePart_) logger.Error("The microphone is off (" + why + "); only the instrument is recorded");
  }
  audioSource->setClip(std::move(clip));
  instrumentFrames_ = 0;
  instrumentTake_ = true;
  engine::Engine::Get().mixer().SetOutputTap(true);
  if (buttonImage) buttonImage->sprite = recordingOn;
  isRecordingOn = true;
}

void AudioRecorder::Update() {
  if (instrumentTake_) DrainInstrument();
}

void AudioRecorder::DrainInstrument() {
  engine::AudioClip* take = audioSource ? audioSource->clip().get() : nullptr;
  if (!take) return;
  const int room = take->frames() - instrumentFrames_;
  engine::Mixer& mixer = engine::Engine::Get().mixer();
  instrumentFrames_ += static_cast<int>(mixer.ReadOutputTap(take->data() + instrumentFrames_, static_cast<size_t>(room)));
  // A full take stops listening, as a microphone's clip does; the press still saves it.
  if (instrumentFrames_ >= take->frames()) mixer.SetOutputTap(false);
}

void AudioRecorder::EndInstrumentTake(engine::AudioSource* source) {
  DrainInstrument();
  instrumentTake_ = false;
  engine::Engine::Get().mixer().SetOutputTap(false);
  std::shared_ptr<engine::AudioClip> voice = microphonePart_;
  microphonePart_.reset();
  int micFrames = 0;
  if (voice) {
    engine::Microphone& mic = engine::Microphone::current();
    mic.Drain();
    const bool running = mic.IsRecording(kDefaultDevice) && mic.recordingClip() == voice;
    micFrames = running ? mic.GetPosition(kDefaultDevice) : voice->frames();
    mic.End(kDefaultDevice);
  }
  if (!source || !source->clip()) return;
  std::shared_ptr<engine::AudioClip> old = source->clip();
  auto cut = engine::AudioClip::Create(old->name(), instrumentFrames_, 1, old->frequency());
  if (!cut) {
    logger.Error("No memory to cut the take; it is not saved");
    source->setClip(nullptr);
    return;
  }
  float* out = cut->data();
  std::copy_n(old->data(), instrumentFrames_, out);
  // Both: the two parts add, kept inside full scale.
  const int shared = std::min(micFrames, instrumentFrames_);
  for (int i = 0; i < shared; ++i) out[i] = std::clamp(out[i] + voice->data()[i], -1.0f, 1.0f);
  old.reset();
  source->setClip(std::move(cut));
}

void AudioRecorder::StopAndSave() {
  logger.Log("Recording OFF");
  isRecordingOn = false;
  if (buttonImage) buttonImage->sprite = recordingOff;
  const std::string filename = GetRecordingFileName();
  if (instrumentTake_)
    EndInstrumentTake(audioSource);
  else
    EndRecording(audioSource);
  const std::string directory = engine::Device::current().persistentDataPath;
  Save(directory, filename, audioSource ? audioSource->clip().get() : nullptr);
}

void AudioRecorder::OnDestroy() {
  engine::Device::current().onApplicationPause.RemoveListener(pauseListener_);
  if (isRecordingOn) StopAndSave();
}

void AudioRecorder::OnApplicationPause(bool paused) {
  if (paused && isRecordingOn) StopAndSave();
}

engine::Routine AudioRecorder::AskMicrophonePermission() {
  engine::Microphone& mic = engine::Microphone::current();
  mic.RequestPermission();
  // Named: GCC 12 mishandles the captures of a temporary awaiter.
  engine::WaitUntil answered{[&mic] { return !mic.permissionPending(); }};
  co_await answered;
  const bool granted = mic.HasPermission();
  logger.Log(granted ? "Microphone found" : "Microphone not found");
  if (!granted && notice) notice->Show(MicrophoneNotice::Reason::Refused);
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
  // The take ends at the press: what the microphone delivered since the last frame's
  // copy belongs in it too.
  mic.Drain();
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

namespace {
constexpr size_t kRandomDigits = 16;
constexpr char kPartEnding[] = ".part";

bool AllOf(std::string_view text, const char* allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}
}  // namespace

std::string AudioRecorder::TemporaryPath(const std::string& directory, const std::string& filename) {
  // Hidden, and not ending in ".wav", so the recordings list never shows it; 64 random
  // bits so that no one can plant a file or link under the name in advance.
  static std::random_device entropy;
  const uint64_t bits = (uint64_t{entropy()} << 32) ^ entropy();
  char digits[kRandomDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(bits));
  return directory + "/." + filename + "." + digits + kPartEnding;
}

bool AudioRecorder::IsTemporaryTakeName(const std::string& name) {
  // "." + "recording-" + digits + ".wav" [+ "." + random hex digits] + ".part"
  std::string_view rest(name);
  constexpr std::string_view kStart = ".recording-";
  constexpr std::string_view kEnd = kPartEnding;
  if (rest.size() < kStart.size() + kEnd.size() || !rest.starts_with(kStart) || !rest.ends_with(kEnd)) return false;
  rest = rest.substr(kStart.size(), rest.size() - kStart.size() - kEnd.size());
  const size_t wav = rest.find(".wav");
  if (wav == std::string_view::npos) return false;
  std::string_view ms = rest.substr(0, wav);
  if (ms.starts_with('-')) ms.remove_prefix(1);  // a clock before 1970
  if (!AllOf(ms, "0123456789")) return false;
  const std::string_view tail = rest.substr(wav + 4);
  return tail.empty() || (tail.size() == 1 + kRandomDigits && tail[0] == '.' &&
                          AllOf(tail.substr(1), "0123456789abcdef"));
}

int AudioRecorder::RemoveUnfinishedSaves(const std::string& directory) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    // Only regular files: a link of that name is not ours to follow or remove.
    if (it->symlink_status(typeError).type() != fs::file_type::regular) continue;
    if (!IsTemporaryTakeName(it->path().filename().string())) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) ++removed;
  }
  return removed;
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
    // Only a file this save created is removed: whatever else lies under the name stays.
    if (stream) {
      stream.reset();
      std::error_code ignored;
      fs::remove(temporary, ignored);
    }
    logger.Error(std::string("Saving the recording failed: ") + e.what());
    return false;
  }
  return true;
}

std::unique_ptr<RecordingFileStream> AudioRecorder::CreateEmpty(const std::string& filepath) {
  auto stream = std::make_unique<RecordingFileStream>(filepath);
  const uint8_t zeros[HEADER_SIZE] = {};
  try {
    stream->Write(zeros, sizeof zeros);
  } catch (...) {
    stream.reset();
    std::error_code ignored;
    fs::remove(filepath, ignored);
    throw;
  }
  return stream;
}

int16_t AudioRecorder::ConvertSample(float v) { return engine::FloatToPcm16(v); }

void AudioRecorder::ConvertSamples(const float* in, size_t count, uint8_t* out) {
  engine::FloatsToPcm16(in, count, out);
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
  const auto channels = static_cast<uint32_t>(clip.channels());
  const auto samples = static_cast<uint32_t>(clip.frames());
  const uint64_t length = fileStream.Length();
  const auto header = engine::Pcm16WavHeader(channels, static_cast<uint32_t>(clip.frequency()), channels * samples * 2,
                                             static_cast<uint32_t>(length - 8));
  static_assert(engine::kPcm16HeaderBytes == HEADER_SIZE);
  fileStream.Seek(0);
  fileStream.Write(header.data(), header.size());
}

}  // namespace OV
