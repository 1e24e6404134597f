#include "recording/RecordingPanel.h"

#include <dirent.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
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

void TakesUnderWay::Saved(const std::vector<std::string>& takes) {
  for (const std::string& take : takes) names.erase(take);
  if (panel && panel->shown()) {
    panel->ClearRecordingList();
    panel->LoadRecordings();
  }
}

void RecordingPanel::Start() {
  engine::Engine::Get().Service<TakesUnderWay>().panel = this;
  recordingList = Utils::GetGameObjectByName("RecordingList");
  directory = engine::Device::current().persistentDataPath;
  logger.Log(directory);
  ClearRecordingList();
  LoadRecordings();
}

std::vector<std::string> RecordingPanel::GetSavedRecordings() const {
  std::vector<std::string> paths;
  // readdir itself, not std::filesystem: a list of ten thousand takes is read in a few
  // milliseconds when no path is parsed and no file is asked for its type separately.
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) {
    logger.Error("Cannot list " + directory + ": " + std::generic_category().message(errno));
    return paths;
  }
  const std::string prefix = directory + "/";
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.size() < 4 || !name.ends_with(".wav")) continue;
    std::string path = prefix + entry->d_name;
    // The type as the listing gives it; only a file system that gives none is asked. A
    // link is never a take.
    if (entry->d_type == DT_UNKNOWN ? !IsTakeFile(path) : entry->d_type != DT_REG) continue;
    paths.push_back(std::move(path));
    errno = 0;
  }
  if (errno != 0) logger.Error("Cannot list " + directory + ": " + std::generic_category().message(errno));
  ::closedir(dir);
  return paths;
}

void RecordingPanel::OnDestroy() {
  TakesUnderWay& underWay = engine::Engine::Get().Service<TakesUnderWay>();
  if (underWay.panel == this) underWay.panel = nullptr;
}

bool RecordingPanel::shown() const {
  const auto* animator = gameObject()->GetComponent<engine::Animator>();
  return animator && animator->lastState() == "RecordingPanelShow";
}

void RecordingPanel::LoadRecordings() {
  if (!recordingList || !row) return;
  engine::Scene* scene = recordingList->scene();
  if (!scene) return;
  const std::set<std::string>& underWay = engine::Engine::Get().Service<TakesUnderWay>().names;
  for (const std::string& path : GetSavedRecordings()) {
    const std::string fileName = path.substr(path.rfind('/') + 1);
    if (underWay.count(fileName)) continue;
    // A child of the container from the start, so it keeps its local placement.
    engine::GameObject* copy = scene->Instantiate(*row, recordingList);
    copy->SetActive(true);
    if (auto* label = copy->GetComponentInChildren<engine::Text>()) label->text = fileName;
    for (size_t i = 1; i <= 3; ++i)
      if (engine::GameObject* child = copy->GetChild(i)) child->name = fileName;
    // Child 4, when the row has one, says when the take was made and how long it is:
    // filled a few rows a frame (TakeProgress), so ten thousand takes open at once.
  }
}

void RecordingPanel::ClearRecordingList() {
  if (!recordingList) return;
  engine::Scene* scene = recordingList->scene();
  if (!scene) return;
  // From the last child back: a removal shifts no child still to be looked at, and the
  // last child is the cheapest to take out.
  for (size_t i = recordingList->childCount(); i-- > 0;) {
    engine::GameObject* child = recordingList->GetChild(i);
    if (child && child->activeSelf()) scene->DestroyImmediate(child);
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
