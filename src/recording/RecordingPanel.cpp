#include "recording/RecordingPanel.h"

#include <filesystem>
#include <system_error>

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Widgets.h"
#include "shell/Utils.h"

namespace OV {
namespace fs = std::filesystem;

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

bool IsTakeFile(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

bool SelectedFileName(std::string& name) {
  engine::GameObject* selected = engine::EventSystem::current().currentSelectedGameObject();
  if (!selected) {
    Utils::Error("No recording is selected");
    return false;
  }
  if (!IsPlainFileName(selected->name)) {
    Utils::Error("Refused the recording name '" + selected->name + "': not a plain file name");
    return false;
  }
  name = selected->name;
  return true;
}

void RecordingPanel::Start() {
  recordingList = Utils::GetGameObjectByName("RecordingList");
  directory = engine::Device::current().persistentDataPath;
  logger.Log(directory);
  ClearRecordingList();
  LoadRecordings();
}

std::vector<std::string> RecordingPanel::GetSavedRecordings() const {
  std::vector<std::string> paths;
  std::error_code ec;
  fs::directory_iterator it(directory, ec), end;
  if (ec) {
    logger.Error("Cannot list " + directory + ": " + ec.message());
    return paths;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code typeError;
    if (it->symlink_status(typeError).type() != fs::file_type::regular) continue;
    std::string path = it->path().string();
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".wav") == 0) paths.push_back(std::move(path));
  }
  if (ec) logger.Error("Cannot list " + directory + ": " + ec.message());
  return paths;
}

void RecordingPanel::LoadRecordings() {
  if (!recordingList || !row) return;
  engine::Scene* scene = recordingList->scene();
  if (!scene) return;
  for (const std::string& path : GetSavedRecordings()) {
    const std::string fileName = fs::path(path).filename().string();
    // A child of the container from the start, so it keeps its local placement.
    engine::GameObject* copy = scene->Instantiate(*row, recordingList);
    copy->SetActive(true);
    if (auto* label = copy->GetComponentInChildren<engine::Text>()) label->text = fileName;
    for (size_t i = 1; i <= 3; ++i)
      if (engine::GameObject* child = copy->GetChild(i)) child->name = fileName;
  }
}

void RecordingPanel::ClearRecordingList() {
  if (!recordingList) return;
  engine::Scene* scene = recordingList->scene();
  if (!scene) return;
  // Start over after every removal: the children shift.
  for (size_t i = 0; i < recordingList->childCount();) {
    engine::GameObject* child = recordingList->GetChild(i);
    if (child->activeSelf()) {
      scene->DestroyImmediate(child);
      i = 0;
    } else {
      ++i;
    }
  }
}

void RecordingPanel::ShowRecordingsPanel() {
  ClearRecordingList();
  LoadRecordings();
  if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->Play("RecordingPanelShow");
}

void RecordingPanel::HideRecordingsPanel() {
  if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->Play("RecordingPanelHide");
}

void RecordingPanel::DeleteFile() {
  std::string name;
  if (!SelectedFileName(name)) return;
  const std::string path = directory + "/" + name;
  if (!IsTakeFile(path)) {
    Utils::Log("File not found: " + name);
    return;
  }
  std::error_code ec;
  Utils::Log(name + " file exists, deleting...");
  if (!fs::remove(path, ec) && ec) {
    logger.Error("Cannot delete " + path + ": " + ec.message());
    return;
  }
  ClearRecordingList();
  LoadRecordings();
}

}  // namespace OV
