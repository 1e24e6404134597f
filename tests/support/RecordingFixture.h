// The recording part of the main scene as the app builds it (record button, recordings
// panel, player, mute notice), over a microphone whose capture the test feeds by hand,
// a fresh data directory and a simulated clock. Every log line is captured.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/device/Microphone.h"
#include "platform/sound/AudioSource.h"
#include "platform/storage/PrefStore.h"
#include "platform/ui/Widgets.h"
#include "recording/AudioRecorder.h"
#include "scenes/Scenes.h"
#include "support/EngineFixture.h"

namespace recording_test {
namespace fs = std::filesystem;

// A capture device the test speaks into.
class FakeMicrophone : public engine::MicrophoneBackend {
 public:
  bool StartCapture(const std::string& dev, int frequency, engine::MicSampleRing& r, std::string& error) override {
    ++starts;
    if (failToOpen) {
      error = "device unplugged";
      return false;
    }
    device = dev;
    rate = frequency;
    ring = &r;
    return true;
  }
  void StopCapture() override {
    ++stops;
    ring = nullptr;
  }
  // Delivers `count` samples of value(i), i counting from the start of the capture.
  size_t Speak(size_t count, const std::function<float(size_t)>& value = {}) {
    if (!ring) return 0;
    std::vector<float> buf(count);
    for (size_t i = 0; i < count; ++i) buf[i] = value ? value(spoken + i) : 0.25f;
    size_t n = ring->Write(buf.data(), count);
    spoken += n;
    return n;
  }
  engine::MicSampleRing* ring = nullptr;
  std::string device;
  int rate = 0;
  int starts = 0;
  int stops = 0;
  size_t spoken = 0;
  bool failToOpen = false;
};

inline fs::path FreshDir(const std::string& name) {
  fs::path dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / "recording-tests" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class RecordingFixture : public test_support::EngineFixture {
 protected:
  // A fresh engine, data directory, clock and fake microphone; StartOver gives a case
  // of a table all of them again.
  void SetUp() override {
    EngineFixture::SetUp();
    PrefsInMemory();
    StartSharedServices();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = FreshDir(std::string(info->test_suite_name()) + "." + info->name());
    engine::Device::current().persistentDataPath = dir.string();
    engine::Device::current().SetClock(kStartMs);
    auto backend = std::make_unique<FakeMicrophone>();
    mic = backend.get();
    engine::Microphone::current().SetBackend(std::move(backend));
  }
  engine::Microphone& microphone() { return engine::Microphone::current(); }

  // Builds the recording objects on a canvas and runs the first frame (Start).
  void Load() {
    engine::Engine::Get().RegisterScene("rec", [](engine::Scene& s) {
      engine::GameObject* canvas = s.CreateObject("Canvas");
      scenes::BuildRecording(s, canvas);
    });
    engine::Engine::Get().LoadScene("rec");
    Frame();
  }

  // One frame of 1/60 s; the wall clock moves with it.
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      engine::Engine::Get().RunFrame(1.0 / 60);
      engine::Device::current().AdvanceClock(16);
    }
  }

  engine::GameObject* Find(const std::string& name) {
    return engine::Engine::Get().activeScene()->Find(name);
  }
  template <class T>
  T* Get(const std::string& objectName) {
    engine::GameObject* o = Find(objectName);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // A user's press, carried out inside the next frame.
  void Press(const std::string& name) {
    engine::Button* button = Get<engine::Button>(name);
    ASSERT_NE(button, nullptr) << name;
    engine::Engine::Get().Post([button] { button->Press(); });
    Frame();
  }
  OV::AudioRecorder* recorder() { return Get<OV::AudioRecorder>("RecordButton"); }

  // The active rows of the recordings list, by the text of their labels.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    engine::GameObject* list = Find("RecordingList");
    if (!list) return rows;
    for (const auto& row : list->children())
      if (row->activeSelf())
        if (auto* label = row->GetComponentInChildren<engine::Text>()) rows.push_back(label->text);
    return rows;
  }
  engine::GameObject* Row(const std::string& file) {
    engine::GameObject* list = Find("RecordingList");
    for (const auto& row : list->children())
      if (row->activeSelf())
        if (auto* label = row->GetComponentInChildren<engine::Text>(); label && label->text == file) return row.get();
    return nullptr;
  }
  // Presses child 1 (play), 2 (share) or 3 (delete) of the row showing `file`.
  void PressRow(const std::string& file, size_t index) {
    engine::GameObject* row = Row(file);
    ASSERT_NE(row, nullptr) << file;
    auto* button = row->GetChild(index)->GetComponent<engine::Button>();
    engine::Engine::Get().Post([button] { button->Press(); });
    Frame();
  }

  size_t Count(const std::string& line) const { return static_cast<size_t>(std::count(log.begin(), log.end(), line)); }
  // Every entry of the data directory, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static constexpr int64_t kStartMs = 1767225600000;
  fs::path dir;
  FakeMicrophone* mic = nullptr;
};

}  // namespace recording_test
