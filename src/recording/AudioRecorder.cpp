/*
 * Runs the record button from press to saved file, for takes from the microphone, from the mixer's
 * output or from both. A press either starts a take into a clip held by audioSource or reaches
 * StopAndSave, which cuts that clip to the recorded length and queues it for the save thread. The
 * flag isRecordingOn decides which, and instrumentTake_ decides how the take is drained and ended.
 * The file work sits in static functions that touch no member, so it can run after the component
 * is gone. Results come back through a report that logs and updates the shared TakesUnderWay
 * service.
 */
#include "recording/AudioRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

#include "base/AppData.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Engine.h"
#include "platform/core/SaveThread.h"
#include "platform/device/Device.h"
#include "platform/device/Microphone.h"
#include "platform/sound/AudioSource.h"
#include "platform/ui/Widgets.h"
#include "recording/MicrophoneNotice.h"
#include "recording/RecordingPanel.h"
#include "shell/Utils.h"

namespace OV {
namespace fs = std::filesystem;

namespace {
// The recorder always takes the platform's default microphone.
const std::string kDefaultDevice;

// Lowers ASCII letters by hand, so the answer does not depend on a locale: "Take.WAV" passes and
// "take.wave" does not. The length test must come first, because size() - 4 would wrap around for
// a shorter name.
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

// A label without an Image leaves buttonImage null, so each later use tests it.
void AudioRecorder::Start() {
  buttonImage = gameObject()->GetComponent<engine::Image>();
  const int removed = RemoveUnfinishedSaves(engine::Device::current().persistentDataPath);
  if (removed > 0)
    logger.Log("Removed " + std::to_string(removed) + " unfinished recording file" + (removed == 1 ? "" : "s") +
               " left by an interrupted save");
}

// Two zeros mean the device takes any rate, which gives 44100. Otherwise the highest rate wins:
// 8000 and 48000 give 48000.
int AudioRecorder::ChooseFrequency(int minFreq, int maxFreq) {
  return (minFreq == 0 && maxFreq == 0) ? 44100 : maxFreq;
}

// The stop branch comes before the source is looked at, so changing REC_SOURCE during a take
// cannot start a second one; the running take ends the way it was started.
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
  // This press ends here. The routine waits for the answer over later frames, and a granted
  // permission does not start a take, so the user presses again.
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
    audioSource->SetClip(std::move(clip));
  } else {
    logger.Error("The record button has no voice to hold the take");
    mic.End(kDefaultDevice);
  }
  if (buttonImage) buttonImage->sprite = recordingOn;
  isRecordingOn = true;
}

// The clip is made and the voice tested before anything is changed, so a failure leaves the
// recorder idle. A microphone that fails does not cancel the take: microphonePart_ stays null and
// the instrument is recorded alone.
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
  audioSource->SetClip(std::move(clip));
  // DrainInstrument writes at this offset, so it must be back at zero before the first Update of
  // the new take.
  instrumentFrames_ = 0;
  instrumentTake_ = true;
  engine::Engine::Get().mixer().SetOutputTap(true);
  if (buttonImage) buttonImage->sprite = recordingOn;
  isRecordingOn = true;
}

void AudioRecorder::Update() {
  if (instrumentTake_) DrainInstrument();
}

// Appends what the tap holds at instrumentFrames_ and advances by the number of frames actually
// read. The room passed along keeps the write inside the clip: at 48000 Hz a take has 14,400,000
// frames, so with 14,399,000 filled at most 1,000 more are accepted.
void AudioRecorder::DrainInstrument() {
  engine::AudioClip* take = audioSource ? audioSource->clip().get() : nullptr;
  if (!take) return;
  const int room = take->frames() - instrumentFrames_;
  engine::Mixer& mixer = engine::Engine::Get().mixer();
  instrumentFrames_ += static_cast<int>(mixer.ReadOutputTap(take->data() + instrumentFrames_, static_cast<size_t>(room)));
  // A full take stops listening, as a microphone's clip does; the press still saves it.
  if (instrumentFrames_ >= take->frames()) mixer.SetOutputTap(false);
}

// The last drain comes before the tap is turned off, so that sound put out since the last Update
// still belongs to the take. The microphone is ended before the source is tested, so it stops even
// when there is no clip to cut.
void AudioRecorder::EndInstrumentTake(engine::AudioSource* source) {
  DrainInstrument();
  instrumentTake_ = false;
  engine::Engine::Get().mixer().SetOutputTap(false);
  // The local pointer keeps the microphone's clip alive for the mixing below, after the member is
  // cleared for the next take.
  std::shared_ptr<engine::AudioClip> voice = microphonePart_;
  microphonePart_.reset();
  int micFrames = 0;
  if (voice) {
    engine::Microphone& mic = engine::Microphone::current();
    mic.Drain();
    // A microphone still recording this clip has filled it up to its position. If it has stopped
    // or moved to another clip, the whole clip counts as filled. Both must be asked before End.
    const bool running = mic.IsRecording(kDefaultDevice) && mic.recordingClip() == voice;
    micFrames = running ? mic.GetPosition(kDefaultDevice) : voice->frames();
    mic.End(kDefaultDevice);
  }
  if (!source || !source->clip()) return;
  std::shared_ptr<engine::AudioClip> old = source->clip();
  auto cut = engine::AudioClip::Create(old->name(), instrumentFrames_, 1, old->frequency());
  if (!cut) {
    logger.Error("No memory to cut the take; it is not saved");
    source->SetClip(nullptr);
    return;
  }
  float* out = cut->data();
  std::copy_n(old->data(), instrumentFrames_, out);
  // Both: the two parts add, kept inside full scale.
  const int shared = std::min(micFrames, instrumentFrames_);
  for (int i = 0; i < shared; ++i) out[i] = std::clamp(out[i] + voice->data()[i], -1.0f, 1.0f);
  old.reset();
  source->SetClip(std::move(cut));
}

// The file is named after the moment of the stop, not the start. The end functions replace the
// source's clip with the cut one, so the clip must be read from audioSource after them; a null
// clip is logged by BeginSave and not queued.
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
  SaveInBackground(directory, filename, audioSource ? audioSource->clip() : nullptr);
}

// StopAndSave has to run before pending() is read, because it may queue the very take that must be
// waited for.
void AudioRecorder::OnDestroy() {
  engine::Device::current().onApplicationPause.RemoveListener(pauseListener_);
  if (isRecordingOn) StopAndSave();
  // Quitting: a take still on its way to the disk is waited for.
  engine::SaveThread& saves = engine::SaveThread::current();
  if (saves.pending() > 0) {
    logger.Log("Waiting for the take to be saved before quitting");
    saves.Finish();
  }
}

void AudioRecorder::OnApplicationPause(bool paused) {
  if (paused && isRecordingOn) StopAndSave();
}

// A coroutine: it gives the frame back at co_await and goes on once the permission question is no
// longer pending. Only a refusal shows the notice.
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

// Two takes stopped in the same millisecond get the same name here; the save resolves that through
// NameAfter.
std::string AudioRecorder::GetRecordingFileName() const {
  return "recording-" + std::to_string(engine::Device::current().NowUnixMs()) + ".wav";
}

// Unlike EndInstrumentTake, this leaves the clip as it is when it is full, and copies all
// channels. The position is read before End, while the device is still recording.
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
    source->SetClip(nullptr);
    return;
  }
  // The position counts frames, while SetData is given single values: 1,000 stereo frames are
  // 2,000 values.
  cut->SetData(old->data(), static_cast<size_t>(position) * static_cast<size_t>(old->channels()));
  old.reset();
  source->SetClip(std::move(cut));
}

std::string AudioRecorder::TemporaryPath(const std::string& directory, const std::string& filename) {
  return engine::AtomicFile::TemporaryPathFor(directory + "/" + filename);
}

// Strips both fixed ends and tests what is left, so "recording-1700.wav" leaves "1700", and
// "recording-.wav" leaves nothing and fails. NameAfter depends on this form when it cuts the
// digits out by position.
bool AudioRecorder::IsRecordingName(const std::string& name) {
  // "recording-" + digits (after a minus sign for a clock before 1970) + ".wav"
  std::string_view rest(name);
  constexpr std::string_view kStart = "recording-", kEnd = ".wav";
  if (!rest.starts_with(kStart) || !rest.ends_with(kEnd)) return false;
  rest = rest.substr(kStart.size(), rest.size() - kStart.size() - kEnd.size());
  if (rest.starts_with('-')) rest.remove_prefix(1);
  return !rest.empty() && rest.size() <= 19 && rest.find_first_not_of("0123456789") == std::string_view::npos;
}

// The target name inside the temporary one must itself be a take's name, so temporary files of
// other kinds of data are not matched and not removed. For the fixed form, ".recording-5.wav.part"
// has 21 characters, and taking 15 from index 1 gives "recording-5.wav".
bool AudioRecorder::IsTemporaryTakeName(const std::string& name) {
  std::string target;
  if (engine::AtomicFile::IsTemporaryName(name, &target)) return IsRecordingName(target);
  // The fixed ".recording-<ms>.wav.part" of earlier versions.
  return name.size() > 6 && name[0] == '.' && name.ends_with(".part") &&
         IsRecordingName(name.substr(1, name.size() - 6));
}

int AudioRecorder::RemoveUnfinishedSaves(const std::string& directory) {
  // A save of another instance on the same folder holds its file's lock and is skipped.
  return engine::AtomicFile::RemoveUnlockedFiles(directory, IsTemporaryTakeName);
}

// "recording-1700.wav" has 18 characters, so 4 are taken from index 10, and step 2 gives
// "recording-1702.wav". Another name gets the step before its ending: "take.wav" with step 1
// becomes "take-1.wav". A dot in first place is not an ending, so ".wav" becomes ".wav-1".
std::string AudioRecorder::NameAfter(const std::string& filename, int step) {
  if (step == 0) return filename;
  if (IsRecordingName(filename)) {
    // The next millisecond: the name keeps its form and its order among the takes.
    const long long ms = std::stoll(filename.substr(10, filename.size() - 14));
    return "recording-" + std::to_string(ms + step) + ".wav";
  }
  const size_t dot = filename.rfind('.');
  const size_t stem = dot == std::string::npos || dot == 0 ? filename.size() : dot;
  return filename.substr(0, stem) + "-" + std::to_string(step) + filename.substr(stem);
}

// Exceptions end here and become result.error, so a failed save reaches the caller as a value. The
// order is fixed: CreateEmpty reserves the header's bytes, the samples follow, and WriteHeader
// comes last because it takes its size from the finished length.
AudioRecorder::SaveResult AudioRecorder::WriteTake(const std::string& path, const std::string& filename,
                                                  const engine::AudioClip& clip) {
  SaveResult result;
  try {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) throw std::system_error(ec, "cannot create the directory " + path);
    std::unique_ptr<RecordingFileStream> stream = CreateEmpty(path + "/" + filename);
    ConvertAndWrite(*stream, clip);
    WriteHeader(*stream, clip);
    // Step 0 asks for the wanted name itself, and later steps for the names after it.
    const std::string saved = stream->Commit(
        [&](int step) { return path + "/" + NameAfter(filename, step); }, kNameAttempts);
    // Commit gives the full path, while lists and log lines use the bare name, so the directory is
    // cut off.
    result.savedAs = saved.substr(saved.rfind('/') + 1);
    result.ok = true;
  } catch (const std::exception& e) {
    result.error = e.what();
  }
  return result;
}

// A save under the wanted name writes no line; only a failure or a changed name is logged.
void AudioRecorder::Report(const Logger& logger, const std::string& filename, const SaveResult& result) {
  if (!result.ok) {
    logger.Error("Saving the recording failed: " + result.error);
  } else if (result.savedAs != filename) {
    logger.Log(filename + " is taken; the take is saved as " + result.savedAs);
  }
}

// The ending is added to the caller's string, so the path logged here and the name written later
// are the same.
bool AudioRecorder::BeginSave(const std::string& path, std::string& filename, bool hasClip) const {
  if (!EndsWithWavIgnoringCase(filename)) filename += ".wav";
  const std::string filepath = path + "/" + filename;
  Utils::Log("Wav file path: " + filepath);
  if (!hasClip) logger.Error("The microphone gave no recording; nothing is saved to " + filepath);
  return hasClip;
}

bool AudioRecorder::Save(const std::string& path, std::string filename, const engine::AudioClip* clip) {
  if (!BeginSave(path, filename, clip != nullptr)) return false;
  const SaveResult result = WriteTake(path, filename, *clip);
  Report(logger, filename, result);
  return result.ok;
}

void AudioRecorder::SaveInBackground(const std::string& path, std::string filename,
                                     std::shared_ptr<const engine::AudioClip> clip) {
  if (!BeginSave(path, filename, clip != nullptr)) return;
  // The list leaves the take out until its save is reported, which is once it lasts.
  TakesUnderWay& underWay = engine::Engine::Get().Service<TakesUnderWay>();
  // Entered before the work is queued, so the unfinished take is known from the start and the
  // report cannot come ahead of it.
  underWay.names.insert(filename);
  // The thread gets its own copies: the recorder may be gone when the save ends.
  engine::SaveThread::current().Run([path, filename, clip = std::move(clip), log = logger] {
    SaveResult result = WriteTake(path, filename, *clip);
    // WriteTake's success is not final: a non-empty notStored turns it into a failure before it is
    // logged. Saved is called in either case, with the wanted name and the one given, since the
    // two differ when a name was taken.
    return engine::SaveThread::Report([log, filename, result](const std::string& notStored) mutable {
      if (result.ok && !notStored.empty()) {
        result.ok = false;
        result.error = result.savedAs + " will not last: " + notStored;
      }
      Report(log, filename, result);
      engine::Engine::Get().Service<TakesUnderWay>().Saved({filename, result.savedAs});
    });
  });
}

// The zeros hold the header's place, so the samples start at byte 44 and nothing has to be moved
// when the sizes are known.
std::unique_ptr<RecordingFileStream> AudioRecorder::CreateEmpty(const std::string& filepath) {
  auto stream = std::make_unique<RecordingFileStream>(filepath);
  const uint8_t zeros[HEADER_SIZE] = {};
  stream->Write(zeros, sizeof zeros);  // on a throw the stream drops its file
  return stream;
}

int16_t AudioRecorder::ConvertSample(float v) { return engine::FloatToPcm16(v); }

void AudioRecorder::ConvertSamples(const float* in, size_t count, uint8_t* out) {
  engine::FloatsToPcm16(in, count, out);
}

void AudioRecorder::ConvertAndWrite(RecordingFileStream& fileStream, const engine::AudioClip& clip) {
  const size_t values = clip.sampleCount();
  // The size fields of a WAV file have 32 bits and the outer one counts 36 header bytes besides
  // the samples, so at most 2,147,483,629 values of two bytes fit. The test also comes before
  // values * 2 is used as a size.
  if (values > (std::numeric_limits<uint32_t>::max() - 36) / 2)
    throw std::length_error("the take is too long for a WAV file");
  // Uninitialised: every byte is written by the conversion.
  auto bytes = std::make_unique_for_overwrite<uint8_t[]>(values * 2);
  ConvertSamples(clip.data(), values, bytes.get());
  fileStream.Write(bytes.get(), values * 2);
}

// Must follow the samples, since the outer size is the file's length without its first 8 bytes.
// One second of mono at 48000 Hz has 96,000 sample bytes in a file of 96,044, so the two sizes are
// 96,000 and 96,036.
void AudioRecorder::WriteHeader(RecordingFileStream& fileStream, const engine::AudioClip& clip) {
  const auto channels = static_cast<uint32_t>(clip.channels());
  const auto samples = static_cast<uint32_t>(clip.frames());
  const uint64_t length = fileStream.Length();
  const auto header = engine::Pcm16WavHeader(channels, static_cast<uint32_t>(clip.frequency()), channels * samples * 2,
                                             static_cast<uint32_t>(length - 8));
  // A header of another length would leave a gap before the samples or overwrite the first of
  // them.
  static_assert(engine::kPcm16HeaderBytes == HEADER_SIZE);
  fileStream.Seek(0);
  fileStream.Write(header.data(), header.size());
}

}  // namespace OV
