// Closes a panel, a bar or a dialog on the platform's back key (Esc on the desktop)
// while it is open; of several open ones, the one on top (the last in scene order) closes,
// so the exit dialog goes before the settings bar it came from. The scene says how to
// tell that it is open and how to close it (what its close or cancel button calls):
//
//   auto* back = panelObject->AddComponent<CloseOnBack>();
//   back->isOpen = [animator] { return animator->lastState() == "RecordingPanelShow"; };
//   back->close = [panel] { panel->HideRecordingsPanel(); };
#pragma once

#include <functional>

#include "platform/core/Component.h"

namespace scenes {

class CloseOnBack : public engine::Component {
  SONARIS_COMPONENT(CloseOnBack)
 public:
  std::function<bool()> isOpen;
  std::function<void()> close;
  void Update() override;
};

}  // namespace scenes
