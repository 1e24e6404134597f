// The bar above the keyboard: it owns the note-label mode (Western, sargam or none,
// stepped by one button and stored across launches) and keeps the keyboard's scroll
// position across launches. Opening and closing the bar come with the adverts.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Sprite.h"
#include "base/Logger.h"

namespace engine {
class Button;
class GameObject;
class Scrollbar;
}  // namespace engine

namespace OV {

class TopBarController : public engine::Component {
  SONARIS_COMPONENT(TopBarController)
 public:
  Logger logger{"TopBarController"};
  // The house-advert panel, for opening and closing the bar.
  engine::GameObject* AdsPanel = nullptr;
  // The keyboard's scroll bar; may be left empty.
  engine::Scrollbar* scrollbar = nullptr;
  // The mode button; its image shows the current mode's icon.
  engine::Button* musicNote = nullptr;
  engine::Sprite noMusicNote;
  engine::Sprite westernNote;
  engine::Sprite indianNote;

  void Start() override;
  // The bar's open and close controls: opening also offers the house advert and an
  // interstitial, each of which decides for itself whether it appears.
  void OpenTopBar();
  void CloseTopBar();
  void ShowInterstitialAds();
  void OnScrollbarValueChanged(float value);
  void OnChangeMusicNotes();
  void setKeyLabelText(const std::string& keyName, engine::GameObject* keyLabel, const std::string& keyText);

 private:
  void ShowModeIcon(int mode);
  void WriteKeyLabels(int mode);
};

}  // namespace OV
