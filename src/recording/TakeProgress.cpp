/*
 * Refreshes the list's rows and the record button's meter once a frame by polling the player, the
 * recorder and the microphone. TakeProgress::Update works in a fixed order: it finds its row again
 * if the scene's tree changed, fills some details, switches rows if another file plays, then
 * writes the progress. The order matters because row_ is a plain pointer that a rebuilt list
 * leaves dangling. RecordMeter shares no state with it.
 */
#include "recording/TakeProgress.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/device/Microphone.h"
#include "platform/ui/Widgets.h"
#include "recording/AudioPlayer.h"
#include "recording/AudioRecorder.h"
#include "recording/RecordingPanel.h"
#include "recording/TakeInfo.h"

namespace OV {
namespace {
// A row: its label, the play, share and delete buttons (named after the file), then
// the details line.
constexpr size_t kPlayChild = 1;
constexpr size_t kDetailsChild = 4;

engine::Text* Details(engine::GameObject* row) {
  engine::GameObject* d = row ? row->GetChild(kDetailsChild) : nullptr;
  return d ? d->GetComponent<engine::Text>() : nullptr;
}
engine::Image* PlayImage(engine::GameObject* row) {
  engine::GameObject* b = row ? row->GetChild(kPlayChild) : nullptr;
  return b ? b->GetComponent<engine::Image>() : nullptr;
}
}  // namespace

// The file name is compared with the play child's name, because the row itself does not carry it;
// inactive rows are passed over.
engine::GameObject* TakeProgress::FindRow(const std::string& file) const {
  engine::GameObject* list = panel ? panel->recordingList : nullptr;
  if (!list || file.empty()) return nullptr;
  for (size_t i = 0; i < list->childCount(); ++i) {
    engine::GameObject* row = list->GetChild(i);
    engine::GameObject* play = row && row->activeSelf() ? row->GetChild(kPlayChild) : nullptr;
    if (play && play->name == file) return row;
  }
  return nullptr;
}

void TakeProgress::Restore() {
  if (!row_) return;
  if (auto* d = Details(row_)) d->text = TakeDetails(panel->directory, file_);
  if (auto* img = PlayImage(row_)) img->sprite = playPicture;
  row_ = nullptr;
}

void TakeProgress::FillDetails() {
  engine::GameObject* list = panel->recordingList;
  if (!list) return;
  int filled = 0;
  // Only rows that get text count towards the limit, and fillFrom_ keeps the place for the next
  // frame: 100 empty rows take four frames, 32 + 32 + 32 + 4.
  for (; fillFrom_ < list->childCount() && filled < kDetailsPerFrame; ++fillFrom_) {
    engine::GameObject* row = list->GetChild(fillFrom_);
    // The playing row is left out because Update writes its progress there; Restore gives it its
    // details later.
    if (!row || !row->activeSelf() || row == row_) continue;
    engine::Text* details = Details(row);
    engine::GameObject* play = row->GetChild(kPlayChild);
    // Text already present is kept, so a new pass from the top after a tree change reads no file
    // twice for the same row.
    if (!details || !play || !details->text.empty()) continue;
    details->text = TakeDetails(panel->directory, play->name);
    ++filled;
  }
}

void TakeProgress::Update() {
  if (!player || !panel) return;
  const std::string playing = player->playingFile();
  engine::Scene* scene = gameObject()->scene();
  const uint64_t version = scene ? scene->treeVersion() : 0;
  // The list was rebuilt: the row is another object now (the old one is gone).
  if (version != treeVersion_) {
    row_ = FindRow(file_);
    treeVersion_ = version;
    fillFrom_ = 0;
  }
  FillDetails();
  if (playing != file_) {
    // Must come before file_ changes, since Restore rebuilds the old row's details from it.
    Restore();
    file_ = playing;
    row_ = FindRow(file_);
    length_ = file_.empty() ? -1 : TakeSeconds(panel->directory + "/" + file_);
  }
  if (!row_) return;
  if (auto* img = PlayImage(row_)) img->sprite = stopPicture;
  // Keeps the time played from passing the length. An unknown length of -1 gives 0 here, and the
  // row reads "Playing 0:00 / 0:00".
  const double played = std::min(player->playedSeconds(), std::max(0.0, length_));
  if (auto* d = Details(row_)) d->text = "Playing " + MinutesSeconds(played) + " / " + MinutesSeconds(length_);
}

float RecordMeter::Level() {
  engine::Microphone& mic = engine::Microphone::current();
  const std::shared_ptr<engine::AudioClip>& clip = mic.recordingClip();
  if (!clip || !mic.AnyRecording()) return 0;
  const int channels = std::max(1, clip->channels());
  const int frames = static_cast<int>(window_.size()) / channels;
  const int end = mic.GetPosition("");
  // Takes the newest frames that fit the window: with 2 channels, 1024 samples hold 512 frames, so
  // position 5000 starts at 4488. Near the clip's start fewer are read.
  const int start = std::max(0, end - frames);
  const size_t count = static_cast<size_t>(end - start) * static_cast<size_t>(channels);
  if (count == 0 || !clip->GetData(window_.data(), count, start)) return 0;
  float peak = 0;
  for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(window_[i]));
  return std::min(1.0f, peak);
}

void RecordMeter::Update() {
  if (!recorder) return;
  const bool on = recorder->isRecordingOn;
  const double now = engine::Engine::Get().clock().time;
  // Set only on the change from off to on, so the elapsed time counts from the first frame that
  // saw the recording.
  if (on && !on_) startedAt_ = now;
  on_ = on;
  if (elapsed) elapsed->gameObject()->SetActive(on);
  if (meter) meter->SetActive(on);
  if (!on) return;
  if (elapsed) elapsed->text = MinutesSeconds(now - startedAt_);
  // A level in decibels reads as the ear hears it: -48 dB and below is empty.
  if (meter) {
    const float level = Level();
    const float db = level > 0 ? 20 * std::log10(level) : -100;
    // A peak of 0.5 is about -6 dB, which gives 42 / 48, or 0.875 of the full width.
    meter->localScale.x = std::clamp((db + 48) / 48, 0.0f, 1.0f);
  }
}

}  // namespace OV
