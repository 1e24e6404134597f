// Plays a take chosen in the recordings list and hands a take to the share sheet. Both
// learn the file from the name of the pressed row button (the selected UI element).
// Takes are loaded through a "file://" location, on a later frame.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace engine {
class AudioSource;
}

namespace OV {

// The engine's loader of a local file as an audio clip: started on a location, done on a
// later frame, with either a clip or an error text.
class AudioClipRequest {
 public:
  explicit AudioClipRequest(std::string url);
  const std::string& url() const { return url_; }
  // Done from the frame after the one it was started in; the file is read then.
  bool isDone();
  const std::shared_ptr<engine::AudioClip>& clip() const { return clip_; }
  const std::string& error() const { return error_; }

 private:
  void Load();
  std::string url_;
  long long startFrame_ = 0;
  bool done_ = false;
  std::shared_ptr<engine::AudioClip> clip_;
  std::string error_;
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
};

}  // namespace OV
