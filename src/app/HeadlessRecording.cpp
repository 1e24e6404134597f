// The recording feature in a headless run: the simulated microphone (`mic-source`:
// the app's own output by default, silence, or a looped WAV file), the `row` command that
// presses a button of a recordings-list row, and `mute`, the platform side's message to
// the mute-switch detector.
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/HeadlessFeatures.h"
#include "app/HeadlessRunner.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Engine.h"
#include "platform/device/Microphone.h"
#include "platform/ui/Widgets.h"
#include "recording/MuteSwitchDetector.h"

namespace app {
namespace {

// What `mic-source` set: "loopback", "silence" or a file name as written.
std::string& MicSourceSetting() {
  static std::string source = "loopback";
  return source;
}

// Hears, once per 1/60 s mixer block, what the scenario's source gives, resampled to
// the capture rate and mixed down to mono.
class HeadlessMicrophone : public engine::MicrophoneBackend {
 public:
  bool StartCapture(const std::string& device, int frequency, engine::MicSampleRing& ring,
                    std::string& error) override {
    (void)device;
    ReadSource();
    if (source_ == Source::File && !PrepareFile(frequency, error)) return false;
    ring_ = &ring;
    frequency_ = frequency;
    step_ = static_cast<double>(engine::Mixer::kSampleRate) / frequency;
    phase_ = 0;
    previous_ = 0;
    owed_ = 0;
    return true;
  }

  void StopCapture() override { ring_ = nullptr; }

  // One rendered block of the mixer (interleaved stereo at the mixer's rate).
  void Hear(const float* stereo, int frames) {
    if (!ring_ || frames <= 0) return;
    out_.clear();
    switch (source_) {
      case Source::Loopback: ResampleLoopback(stereo, frames); break;
      case Source::Silence: out_.assign(SamplesFor(frames), 0.0f); break;
      case Source::File: {
        size_t n = SamplesFor(frames);
        for (size_t i = 0; i < n; ++i) {
          out_.push_back(file_[fileAt_]);
          if (++fileAt_ == file_.size()) fileAt_ = 0;
        }
        break;
      }
    }
    ring_->Write(out_.data(), out_.size());
  }

 private:
  enum class Source { Loopback, Silence, File };

  void ReadSource() {
    const std::string& s = MicSourceSetting();
    source_ = s == "loopback" ? Source::Loopback : s == "silence" ? Source::Silence : Source::File;
    filePath_ = source_ == Source::File ? ResolveScenarioPath(s) : std::string();
  }

  // The file once as mono samples at the capture rate, ready to loop.
  bool PrepareFile(int frequency, std::string& error) {
    if (preparedRate_ == frequency && !file_.empty()) return true;
    engine::WavLoadResult loaded = engine::LoadWav(filePath_, filePath_);
    if (!loaded.clip) {
      error = "cannot read " + QuoteScenarioToken(filePath_) + ": " + loaded.error;
      return false;
    }
    const engine::AudioClip& clip = *loaded.clip;
    const int ch = clip.channels();
    std::vector<float> mono(static_cast<size_t>(clip.frames()));
    for (size_t i = 0; i < mono.size(); ++i) {
      float sum = 0;
      for (int c = 0; c < ch; ++c) sum += clip.data()[i * ch + c];
      mono[i] = sum / ch;
    }
    file_.clear();
    const double step = static_cast<double>(clip.frequency()) / frequency;
    for (double t = 0; t + 1e-9 < static_cast<double>(mono.size()); t += step) {
      auto i = static_cast<size_t>(t);
      double frac = t - static_cast<double>(i);
      float a = mono[i], b = i + 1 < mono.size() ? mono[i + 1] : mono[0];
      file_.push_back(static_cast<float>(a + (b - a) * frac));
    }
    if (file_.empty()) {
      error = filePath_ + " holds no sound";
      return false;
    }
    preparedRate_ = frequency;
    fileAt_ = 0;
    return true;
  }

  // Output samples for `frames` mixer frames, carrying the fraction over.
  size_t SamplesFor(int frames) {
    owed_ += frames / step_;
    auto n = static_cast<size_t>(owed_);
    owed_ -= static_cast<double>(n);
    return n;
  }

  // Linear interpolation over the block, with the previous block's last sample in front
  // so that a sample between two blocks is as good as any other.
  void ResampleLoopback(const float* stereo, int frames) {
    auto at = [&](long i) {
      return i < 0 ? previous_ : 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    };
    const double last = frames - 1;
    while (phase_ <= last) {
      auto i = static_cast<long>(std::floor(phase_));
      double frac = phase_ - static_cast<double>(i);
      float a = at(i);
      float v = frac == 0 ? a : static_cast<float>(a + (at(i + 1) - a) * frac);
      out_.push_back(v);
      phase_ += step_;
    }
    phase_ -= frames;
    previous_ = at(frames - 1);
  }

  Source source_ = Source::Loopback;
  std::string filePath_;
  engine::MicSampleRing* ring_ = nullptr;
  int frequency_ = 0;
  double step_ = 1;
  double phase_ = 0;
  double owed_ = 0;
  float previous_ = 0;
  std::vector<float> out_;
  std::vector<float> file_;
  size_t fileAt_ = 0;
  int preparedRate_ = 0;
};

HeadlessMicrophone* CurrentBackend() {
  return dynamic_cast<HeadlessMicrophone*>(engine::Microphone::current().backend());
}

// Pressed as `press` presses, at the button's visible point: a row of a closed panel, or
// one scrolled out of view, cannot be pressed.
void PressRowButton(const ScenarioCommand& cmd) {
  const std::string& file = cmd.args[0];
  const std::string& action = cmd.args[1];
  const size_t index = action == "play" ? 1 : action == "share" ? 2 : 3;
  if (!RowButton(file, index)) FailScenario(cmd, "no recordings-list row showing " + QuoteScenarioToken(file));
  PressReachable(cmd, "the " + action + " button of the row showing " + QuoteScenarioToken(file),
                 [file, index] { return RowButton(file, index); });
}

// Delivered in the next frame, to the object of that name, like the platform's message.
void SendMuteMessage(const ScenarioCommand& cmd) {
  const std::string text = cmd.args[0];
  engine::Engine::Get().Post([text] {
    engine::Scene* scene = engine::Engine::Get().activeScene();
    engine::GameObject* target = scene ? scene->Find("MuteSwitchDetector") : nullptr;
    auto* detector = target ? target->GetComponent<OV::MuteSwitchDetector>() : nullptr;
    if (!detector) {
      engine::EngineError("SendMessage", "object MuteSwitchDetector not found");
      return;
    }
    engine::Engine::Guard("MuteSwitchDetector.OnMuteStateChanged", [&] { detector->OnMuteStateChanged(text); });
  });
}

}  // namespace

engine::Button* RowButton(const std::string& file, size_t index) {
  engine::Scene* scene = engine::Engine::Get().activeScene();
  engine::GameObject* list = scene ? scene->Find("RecordingList") : nullptr;
  if (!list) return nullptr;
  for (const auto& row : list->children()) {
    if (!row->activeSelf()) continue;
    auto* label = row->GetComponentInChildren<engine::Text>();
    if (!label || label->text != file) continue;
    engine::GameObject* child = row->GetChild(index);
    return child && child->activeInHierarchy() ? child->GetComponent<engine::Button>() : nullptr;
  }
  return nullptr;
}

void AddRecordingCommands(ScenarioCommandTable& commands) {
  commands.Add({"mic-source", ScenarioStage::Setup,
                [](const ScenarioArgs& c) -> ScenarioError {
                  constexpr auto u = "loopback|silence|FILE.wav";
                  if (auto e = c.Count(1, 1, u)) return e;
                  if (c.a[0] == "loopback" || c.a[0] == "silence") return std::nullopt;
                  return c.FileName(0, ".wav", u);
                },
                [](const ScenarioCommand& cmd) { MicSourceSetting() = cmd.args[0]; }});
  commands.Add({"row", ScenarioStage::Running,
                [](const ScenarioArgs& c) -> ScenarioError {
                  constexpr auto u = "FILE play|share|delete";
                  if (auto e = c.Count(2, 2, u)) return e;
                  return c.Enum(1, {"play", "share", "delete"}, u);
                },
                PressRowButton});
  commands.Add({"mute", ScenarioStage::Running, [](const ScenarioArgs& c) { return c.Count(1, 1, "TEXT"); },
                SendMuteMessage});
}

void InstallRecordingHeadless() {
  engine::Microphone::current().SetBackend(std::make_unique<HeadlessMicrophone>());
  AddHeadlessAudioTap([](const float* stereo, int frames) {
    if (HeadlessMicrophone* mic = CurrentBackend()) mic->Hear(stereo, frames);
  });
}

}  // namespace app
