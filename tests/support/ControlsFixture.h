// A small stand-in for the main scene: the 39 keys under "Content" (labels as first
// children: Text on white keys, TextMesh on black keys; voices without recordings),
// the keyboard with its KeyController, a scroll bar, and a bar carrying the pitch
// control, the top-bar keeper and the zoom, wired as the real scene wires them. The
// preference store lives in memory; every log line is captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AppData.h"
#include "keyboard/KeyController.h"
#include "keyboard/PitchController.h"
#include "platform/core/Engine.h"
#include "platform/sound/AudioSource.h"
#include "platform/storage/PrefStore.h"
#include "platform/ui/Widgets.h"
#include "view/TopBarController.h"
#include "view/Zoom.h"
#include "support/EngineFixture.h"

namespace controls_test {

class ControlsFixture : public test_support::EngineFixture {
 protected:
  // StartOver gives each case of a table a fresh engine, an empty store, fresh switches
  // and an empty log.
  void SetUp() override {
    EngineFixture::SetUp();
    PrefsInMemory();
  }

  engine::PrefStore& prefs() { return engine::Engine::Get().prefs(); }

  // Builds and loads the scene; Start runs with the first frame (Frames()).
  void Load(bool withScrollbar = true, bool withPitchText = true) {
    engine::Engine::Get().RegisterScene("controls", [=, this](engine::Scene& s) {
      engine::GameObject* keyboard = s.CreateObject("Keyboard");
      content = s.CreateObject("Content", keyboard);
      for (const auto& name : OV::AppData::ALL_KEY_NAMES) {
        engine::GameObject* key = s.CreateObject(name, content);
        engine::GameObject* label = s.CreateObject("Label", key);
        const std::string& west = OV::AppData::MUSIC_NOTE_WEST.at(name);
        if (OV::AppData::IsBlackKey(name))
          label->AddComponent<engine::TextMesh>()->text = west;
        else
          label->AddComponent<engine::Text>()->text = west;
        key->AddComponent<engine::AudioSource>();
      }
      keys = keyboard->AddComponent<OV::KeyController>();
      if (withScrollbar) scrollbar = s.CreateObject("KeyboardScrollbar")->AddComponent<engine::Scrollbar>();

      engine::GameObject* bar = s.CreateObject("TopBar");
      pitch = bar->AddComponent<OV::PitchController>();
      topBar = bar->AddComponent<OV::TopBarController>();
      zoom = bar->AddComponent<OV::Zoom>();
      engine::GameObject* modeButton = s.CreateObject("MusicNoteButton", bar);
      modeImage = modeButton->AddComponent<engine::Image>();
      modeImage->sprite = {"westernNote"};
      if (withPitchText) pitchText = s.CreateObject("PitchText", bar)->AddComponent<engine::Text>();

      pitch->pitchText = pitchText;
      pitch->keyControllerObject = keyboard;
      topBar->scrollbar = scrollbar;
      topBar->musicNote = modeButton->AddComponent<engine::Button>();
      topBar->westernNote = {"westernNote"};
      topBar->indianNote = {"indianNote"};
      topBar->noMusicNote = {"noMusicNote"};
      zoom->zoomableGameObject = content;
      zoom->scrollbar = scrollbar;
      content->localScale = {1.3f, 1, 1};
    });
    engine::Engine::Get().LoadScene("controls");
  }
  std::string LabelOf(const std::string& keyName) const {
    engine::GameObject* label = engine::Engine::Get().activeScene()->Find(keyName)->GetChild(0);
    if (auto* mesh = label->GetComponent<engine::TextMesh>()) return mesh->text;
    return label->GetComponent<engine::Text>()->text;
  }
  float VoicePitch(const std::string& keyName) const {
    return engine::Engine::Get().activeScene()->Find(keyName)->GetComponent<engine::AudioSource>()->pitch();
  }
  // Log lines that contain `part`.
  std::vector<std::string> LinesWith(const std::string& part) const {
    std::vector<std::string> found;
    for (const auto& l : log)
      if (l.find(part) != std::string::npos) found.push_back(l);
    return found;
  }

  engine::GameObject* content = nullptr;
  OV::KeyController* keys = nullptr;
  engine::Scrollbar* scrollbar = nullptr;
  OV::PitchController* pitch = nullptr;
  OV::TopBarController* topBar = nullptr;
  OV::Zoom* zoom = nullptr;
  engine::Image* modeImage = nullptr;
  engine::Text* pitchText = nullptr;
};

}  // namespace controls_test
