// What the recordings list and the record button show: each row's details (when the
// take was made, how long it is), filled kDetailsPerFrame rows a frame from the top so
// that a list of thousands opens at once; the row of
// the take that plays shows how far it is ("Playing 0:03 / 0:12") and a stop button in
// place of its play button, and goes back when the take ends or is stopped; while a
// take is recorded, the record button shows the time it has run and a level meter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Sprite.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace OV {

class AudioPlayer;
class AudioRecorder;
class RecordingPanel;

class TakeProgress : public engine::Component {
  SONARIS_COMPONENT(TakeProgress)
 public:
  AudioPlayer* player = nullptr;
  RecordingPanel* panel = nullptr;
  engine::Sprite playPicture{"playButton"};
  engine::Sprite stopPicture{"stopButton"};
  static constexpr int kDetailsPerFrame = 32;
  void Update() override;

 private:
  engine::GameObject* FindRow(const std::string& file) const;
  void Restore();
  void FillDetails();
  size_t fillFrom_ = 0;
  std::string file_;
  engine::GameObject* row_ = nullptr;
  uint64_t treeVersion_ = 0;
  double length_ = -1;
};

class RecordMeter : public engine::Component {
  SONARIS_COMPONENT(RecordMeter)
 public:
  AudioRecorder* recorder = nullptr;
  engine::Text* elapsed = nullptr;
  engine::GameObject* meter = nullptr;  // its width follows the level, 0 to 1
  void Update() override;
  // The peak of the last frames the microphone gave, 0 to 1.
  float Level();

 private:
  bool on_ = false;
  double startedAt_ = 0;
  std::vector<float> window_ = std::vector<float>(1024);
};

}  // namespace OV
