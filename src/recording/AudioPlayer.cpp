/*
 * Plays a selected recording and hands recordings to the device for sharing. A press runs from
 * PlaySound into the LoadAudio routine, which waits on an AudioClipRequest while the WAV file is
 * read, then gives the clip to the audio source. Each load takes a number from loadsStarted_ and
 * plays only if that is still the latest, so a newer choice outdates it without interrupting the
 * read. Start has to run first, as it sets the source and the directory used here.
 */
#include "recording/AudioPlayer.h"

#include <chrono>
#include <filesystem>

#include "BuildSettings.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Aside.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/sound/AudioSource.h"
#include "recording/AudioRecorder.h"
#include "recording/RecordingPanel.h"
#include "shell/Utils.h"

namespace OV {

namespace {
constexpr std::string_view kFileScheme = "file://";
}

AudioClipRequest::AudioClipRequest(std::string url)
    : url_(std::move(url)), startFrame_(engine::Time::frameCount()) {
  // On this early return no read is started, so loading_ stays invalid; isDone then reports the
  // request finished on a later frame, with the error set and no clip.
  if (url_.compare(0, kFileScheme.size(), kFileScheme) != 0) {
    error_ = "not a local file location: " + url_;
    return;
  }
  std::string path = url_.substr(kFileScheme.size());
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // Decides how isDone collects the result: up to kWaitedForBytes, or when the size cannot be
  // read, it blocks for the read; a larger file is polled so that frames keep running.
  waitForLoad_ = ec || size <= kWaitedForBytes;
  loading_ = std::async(engine::AsideLaunch(), [path = std::move(path)] {
    // Never through a link, and nothing bigger than a take of ours: checked before reading.
    engine::WavLoadLimits limits;
    limits.followLinks = false;
    limits.maxDataBytes = AudioRecorder::kLongestTakeBytes;
    return engine::LoadWav(path, path, limits);
  });
}

AudioClipRequest::~AudioClipRequest() = default;  // the future waits for the worker

bool AudioClipRequest::isDone() {
  if (done_) return true;
  // Never done in the frame that made it, even if the read has already ended, so the caller always
  // gets its result on a later frame.
  if (engine::Time::frameCount() <= startFrame_) return false;
  if (!loading_.valid()) {
    done_ = true;
    return true;
  }
  // Deferred (no threads): read now, on this frame.
  if (!waitForLoad_ && loading_.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) return false;
  // get() blocks until the read ends and leaves the future invalid, so the result can be taken
  // only once; done_ answers the calls after that.
  Take(loading_.get());
  done_ = true;
  return true;
}

void AudioClipRequest::Take(engine::WavLoadResult result) {
  if (!result.clip) {
    // A missing clip always leaves a non-empty error, which LoadAudio logs.
    error_ = result.error.empty() ? "cannot read " + url_.substr(kFileScheme.size()) : result.error;
    return;
  }
  clip_ = std::move(result.clip);
  warning_ = std::move(result.warning);
}

void AudioPlayer::Start() {
  audioSource = gameObject()->GetComponent<engine::AudioSource>();
  directory = engine::Device::current().persistentDataPath + "/";
  Utils::Log(std::string("Is audio source null: ") + (audioSource ? "False" : "True"));
}

void AudioPlayer::PlaySound() {
  std::string name;
  if (!SelectedFileName(name)) return;
  // Pressing the recording that is already playing stops it.
  if (name == playingFile()) {
    StopPlaying();
    return;
  }
  PlayFile(directory, name);
}

std::string AudioPlayer::playingFile() const {
  // The source must be playing this player's own clip: with another clip set on it, the name is
  // empty and StopPlaying leaves it alone.
  return audioSource && audioClip && audioSource->IsPlaying() && audioSource->clip() == audioClip ? audioClip->name()
                                                                                                  : std::string();
}

double AudioPlayer::playedSeconds() const { return engine::Engine::Get().clock().time - startedAt_; }

void AudioPlayer::StopPlaying() {
  if (!audioSource || playingFile().empty()) return;
  Utils::Log("Stopped playing " + audioClip->name());
  ++loadsStarted_;  // a load still running for it plays nothing either
  audioSource->Stop();
}

void AudioPlayer::PlayFile(const std::string& filePath, const std::string& fileName) {
  StartRoutine(LoadAudio("file://" + filePath, fileName));
}

std::shared_ptr<AudioClipRequest> AudioPlayer::GetAudioFromFile(const std::string& path, const std::string& filename) {
  return std::make_shared<AudioClipRequest>(path + filename);
}

// The strings are taken by value because the routine outlives the call: its frame keeps these
// copies across the wait, when the caller's strings may be gone.
engine::Routine AudioPlayer::LoadAudio(std::string filePath, std::string fileName) {
  Utils::Log("Starting subroutine");
  // If this load takes number 4 and another starts during the wait, the counter reads 5 on
  // resuming and this one ends without touching audioClip.
  const uint64_t load = ++loadsStarted_;
  std::shared_ptr<AudioClipRequest> request = GetAudioFromFile(filePath, fileName);
  // A named awaiter whose condition holds a plain pointer (the frame's `request` keeps the
  // request alive): GCC 12 destroys the captures of a temporary awaiter twice.
  AudioClipRequest* pending = request.get();
  engine::WaitUntil loaded{[pending] { return pending->isDone(); }};
  co_await loaded;
  Utils::Log("Loaded audio Clip: " + fileName);
  if (load != loadsStarted_) {
    Utils::Log("Not playing " + fileName + ": another recording was chosen since");
    co_return;
  }
  if (!request->clip()) {
    // Deleted meanwhile or damaged: say so and keep whatever played before.
    Utils::Error("Cannot play " + fileName + ": " + request->error());
    co_return;
  }
  if (!request->warning().empty()) Utils::Log("Playing what is left of " + fileName + ": " + request->warning());
  // Replaced only once the new clip is known to be good, so a failed load leaves the current one
  // playing and still recognised by playingFile.
  audioClip = request->clip();
  audioClip->setName(fileName);
  PlayAudioFile();
}

void AudioPlayer::PlayAudioFile() {
  Utils::Log("Playing audio Clip: " + (audioClip ? audioClip->name() + " (AudioClip)" : std::string("null")));
  if (!audioSource) {
    Utils::Error("The player has no voice to play " + (audioClip ? audioClip->name() : std::string("the take")));
    return;
  }
  audioSource->SetClip(audioClip);
  audioSource->Play();
  // playedSeconds counts from here, so time spent loading is not included.
  startedAt_ = engine::Engine::Get().clock().time;
}

void AudioPlayer::ShareSoundFile() {
  std::string name;
  if (!SelectedFileName(name)) return;
  // Checked before the routine starts, since the listed file may have been deleted in the
  // meantime.
  if (!IsTakeFile(directory + name)) {
    Utils::Error("Cannot share " + name + ": no such recording file");
    return;
  }
  Utils::Log("Sharing file: " + directory + name);
  StartRoutine(ShareRecording(directory + name));
}

engine::Routine AudioPlayer::ShareRecording(std::string filePath) {
  co_await engine::EndOfFrame{};
  engine::SharePayload payload;
  payload.subject = kShareText;
  payload.text = kShareText;
  payload.link = settings::kShareStoreLink;
  payload.file = std::move(filePath);
  engine::Device::current().Share(payload);
}

}  // namespace OV
