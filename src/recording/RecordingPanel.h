// The slide-in panel that lists the takes: one row per ".wav" file of the recording
// directory, rebuilt when the scene starts, when the panel opens and after a deletion.
// A row is a copy of the inactive template `row`: its first text label shows the file
// name and its children 1, 2 and 3 (the play, share and delete buttons) carry the file
// name as their object names, which is how their press handlers know the file.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "base/Logger.h"

namespace engine {
class GameObject;
}

namespace OV {

class RecordingPanel : public engine::Component {
  SONARIS_COMPONENT(RecordingPanel)
 public:
  Logger logger{"Recording Panel"};
  engine::GameObject* row = nullptr;
  engine::GameObject* recordingList = nullptr;
  std::string directory;

  void Start() override;

  void ShowRecordingsPanel();
  void HideRecordingsPanel();
  void DeleteFile();
  void LoadRecordings();
  std::vector<std::string> GetSavedRecordings() const;
  void ClearRecordingList();
  void OnDestroy() override;
  // Whether the panel is shown (its last state played is "RecordingPanelShow").
  bool shown() const;
};

// The takes a save is still writing, or the platform's storage still taking: the list
// leaves them out until their save is reported (AudioRecorder), then shows them if it
// is open. In the engine's store.
struct TakesUnderWay {
  std::set<std::string> names;
  RecordingPanel* panel = nullptr;  // the scene's list, while it lives
  void Saved(const std::vector<std::string>& takes);
};

// The name of the selected UI element when it is a plain file name (no "/", not "."
// or ".."; a backslash is an ordinary character here); otherwise logs why it is refused
// and returns false. The row buttons' handlers take their file from there.
bool SelectedFileName(std::string& name);
bool IsPlainFileName(const std::string& name);
// True when `path` is a regular file itself, not a link to one: only those are takes
// (a link could lead outside the data directory).
bool IsTakeFile(const std::string& path);

}  // namespace OV
