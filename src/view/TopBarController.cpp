/*
 * Keeps the note-label mode and the scroll position in the user preferences and brings the screen
 * in line with them. Start reads both, replaces a missing or out-of-range mode with Western, and
 * then shows the icon and labels. Each press of the mode button reads the stored mode, steps it,
 * stores it, copies it to AppData::CURRENT_MUSIC_NOTE and redraws. The store is what the next step
 * builds on, so it and the copy must change together.
 */
#include "view/TopBarController.h"

#include "ads/AdsPanel.h"
#include "ads/InterstitialAds.h"

#include "base/AppData.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"
#include "shell/Utils.h"

namespace OV {

void TopBarController::Start() {
  UserPrefs& prefs = Utils::userPref();
  if (scrollbar) {
    // 0.42 is the starting position when none has been stored yet.
    scrollbar->SetValue(prefs.GetFloat(AppData::KEY_SCROLL_POS, 0.42f));
    // Added after the value is set, so the restored value is not stored again.
    scrollbar->onValueChanged.AddListener([this](float value) { OnScrollbarValueChanged(value); });
  }

  // -1 stands for "nothing stored", so it must stay outside the range of real modes.
  int mode = prefs.GetInt(AppData::KEY_MUSIC_NOTE, -1);
  if (mode == -1) {
    prefs.SetInt(AppData::KEY_MUSIC_NOTE, AppData::MUSIC_NOTE_WESTERN);
    mode = AppData::MUSIC_NOTE_WESTERN;
  } else if (mode < AppData::MUSIC_NOTE_WESTERN || mode > AppData::MUSIC_NOTE_NONE) {
    // Never written by us. Start as Western and store that, so the button's next step
    // (which reads the store) goes on to sargam as it would from Western.
    logger.Error("Stored Music Note " + std::to_string(mode) + " is no mode; starting with Western");
    mode = AppData::MUSIC_NOTE_WESTERN;
    prefs.SetInt(AppData::KEY_MUSIC_NOTE, mode);
  }
  AppData::CURRENT_MUSIC_NOTE = mode;
  if (musicNote) ShowModeIcon(mode);
  // A player who left sargam on sees sargam labels, not the scene's Western ones.
  WriteKeyLabels(mode);
}

void TopBarController::OpenTopBar() {
  if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->Play("TopBarShow");
  // The type is written ::OV::AdsPanel because inside this class the plain name means the member
  // pointer. Without a panel object, or without that component on it, the step is skipped.
  if (auto* panel = AdsPanel ? AdsPanel->GetComponent<::OV::AdsPanel>() : nullptr) panel->ShowAdsPanel();
  ShowInterstitialAds();
}

void TopBarController::CloseTopBar() {
  if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->Play("TopBarHide");
  if (auto* panel = AdsPanel ? AdsPanel->GetComponent<::OV::AdsPanel>() : nullptr) panel->HideAdsPanel();
}

void TopBarController::ShowInterstitialAds() {
  logger.Log("Show interstitial Ads");
  Utils::interstitialAds().TryShowingInterstitialAds();
}

void TopBarController::OnScrollbarValueChanged(float value) {
  // Stores the position at each change the bar reports. A move made with SetValueWithoutNotify, as
  // Zoom does at start-up, does not come through here and leaves the store alone.
  Utils::userPref().SetFloat(AppData::KEY_SCROLL_POS, value);
}

void TopBarController::OnChangeMusicNotes() {
  UserPrefs& prefs = Utils::userPref();
  const int stored = prefs.GetInt(AppData::KEY_MUSIC_NOTE, -1);
  // Steps through the modes in a ring: 0 gives 1, 1 gives 2, and 2 goes back to Western. If
  // nothing is stored, -1 gives 0. The order of the mode constants is therefore the order the
  // button shows them in.
  const int mode = stored > 1 ? AppData::MUSIC_NOTE_WESTERN : stored + 1;
  prefs.SetInt(AppData::KEY_MUSIC_NOTE, mode);
  AppData::CURRENT_MUSIC_NOTE = mode;
  ShowModeIcon(mode);
  logger.Log("Music Note: " + std::to_string(prefs.GetInt(AppData::KEY_MUSIC_NOTE, -1)));
  WriteKeyLabels(AppData::CURRENT_MUSIC_NOTE);
}

void TopBarController::setKeyLabelText(const std::string& keyName, engine::GameObject* keyLabel,
                                       const std::string& keyText) {
  if (!keyLabel) return;
  // Black keys carry their label in a TextMesh, the others in a Text. A label without the expected
  // component keeps its old text.
  if (AppData::IsBlackKey(keyName)) {
    if (auto* mesh = keyLabel->GetComponent<engine::TextMesh>()) mesh->text = keyText;
  } else {
    if (auto* text = keyLabel->GetComponent<engine::Text>()) text->text = keyText;
  }
}

void TopBarController::ShowModeIcon(int mode) {
  if (!musicNote) return;
  // The icon is the Image on the button's own object; if the button, its object or the image is
  // absent, only the icon is skipped and the mode still changes.
  auto* image = musicNote->gameObject() ? musicNote->gameObject()->GetComponent<engine::Image>() : nullptr;
  if (!image) return;
  switch (mode) {
    case AppData::MUSIC_NOTE_WESTERN: image->sprite = westernNote; break;
    case AppData::MUSIC_NOTE_INDIAN: image->sprite = indianNote; break;
    case AppData::MUSIC_NOTE_NONE: image->sprite = noMusicNote; break;
    default: break;  // no icon for a value that is no mode
  }
}

void TopBarController::WriteKeyLabels(int mode) {
  for (const std::string& name : AppData::ALL_KEY_NAMES) {
    engine::GameObject* key = Utils::GetGameObjectByName(name);
    // A key the scene lacks has already been logged by the lookup; it is passed over so that the
    // remaining keys still get their labels.
    if (!key || key->childCount() == 0) continue;
    // The label has to be the key's first child; another child put before it would be taken for
    // the label.
    engine::GameObject* label = key->GetChild(0);
    // Null means "leave the label as it is", for an unknown mode or a name without a text. That
    // differs from pointing at kNone, which overwrites the label.
    const std::string* text = nullptr;
    static const std::string kNone;
    switch (mode) {
      case AppData::MUSIC_NOTE_NONE: text = &kNone; break;
      case AppData::MUSIC_NOTE_INDIAN: text = AppData::MUSIC_NOTE_IND.Find(name); break;
      case AppData::MUSIC_NOTE_WESTERN: text = AppData::MUSIC_NOTE_WEST.Find(name); break;
      default: break;
    }
    if (text) setKeyLabelText(name, label, *text);
  }
}

}  // namespace OV
