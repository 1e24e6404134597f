// Plays a take chosen in the recordings list and hands a take to the share sheet. Both
// learn the file from the name of the pressed row button (the selected UI element).
// Takes are loaded through a "file://" location, on a later frame, off the main thread.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace engine {
class AudioSource;
}

namespace OV {

// The engine's loader of a local file as an audio clip: started on a location, done on a
// later frame, with either a clip or an error text. The file is read and decoded on a
// worker thread from the moment the request starts, so a long take never holds a frame:
// a small file (most takes) is waited for and always done in the frame after the start;
// a larger one is done in the first later frame that finds it loaded.
class AudioClipRequest {
 public:
  explicit AudioClipRequest(std::string url);
  // Waits for a load still running (the request is given up: at a scene's end).
  ~AudioClipRequest();
  AudioClipRequest(const AudioClipRequest&) = delete;
  AudioClipRequest& operator=(const AudioClipRequest&) = delete;
  const std::string& url() const { return url_; }
  bool isDone();
  const std::shared_ptr<engine::AudioClip>& clip() const { return clip_; }
  const std::string& error() const { return error_; }
  // What was wrong with a file that still gave a clip (a take cut short).
  const std::string& warning() const { return warning_; }

  // Files up to this size load in a few milliseconds and are waited for.
  static constexpr uint64_t kWaitedForBytes = uint64_t{2} << 20;

 private:
  void Take(engine::WavLoadResult result);
  std::string url_;
  long long startFrame_ = 0;
  bool waitForLoad_ = true;
  bool done_ = false;
  std::future<engine::WavLoadResult> loading_;
  std::shared_ptr<engine::AudioClip> clip_;
  std::string error_;
  std::string warning_;
};

class AudioPlayer : public engine::Component {
  SONARIS_COMPONENT(AudioPlayer)
 public:
  engine::AudioSource* audioSource = nullptr;
  std::shared_ptr<engine::AudioClip> audioClip;
  std::string directory;

  void Start() override;

  void PlaySound();
  void PlayFile(const std::string& filePath, const std::string& fileName);
  engine::Routine LoadAudio(std::string filePath, std::string fileName);
  std::shared_ptr<AudioClipRequest> GetAudioFromFile(const std::string& path, const std::string& filename);
  void PlayAudioFile();
  void ShareSoundFile();
  engine::Routine ShareRecording(std::string filePath);

  static constexpr const char* kShareText = "Piano Sonaris - Recording File";

  // The take playing now (its file name), or empty; and how far it has played.
  std::string playingFile() const;
  double playedSeconds() const;
  // Its play button stops it: the row shows a stop button while it plays.
  void StopPlaying();

 private:
  // Loads end out of order (a long take on its own thread, a short one the next frame):
  // only the latest one started may play.
  uint64_t loadsStarted_ = 0;
  double startedAt_ = 0;
};

}  // namespace OV
