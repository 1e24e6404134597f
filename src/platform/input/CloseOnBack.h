// Closes a panel, a bar or a dialog on the platform's back key (Esc on the desktop)
// while it is open; of several open ones, the one on top (the last in scene order) closes,
// so the exit dialog goes before the settings bar it came from, and a window dialog
// (the share sheet, the consent form), added last, before all of them. The scene says
// how to tell that it is open and how to close it (what its close or cancel button
// calls); one with no `close` is on top and keeps the key: nothing under it closes.
//
//   auto* back = panelObject->AddComponent<engine::CloseOnBack>();
//   back->isOpen = [animator] { return animator->lastState() == "RecordingPanelShow"; };
//   back->close = [panel] { panel->HideRecordingsPanel(); };
#pragma once

#include <functional>

#include "platform/core/Component.h"

namespace engine {

class CloseOnBack : public engine::Component {
  SONARIS_COMPONENT(CloseOnBack)
 public:
  std::function<bool()> isOpen;  // empty: open while it is active
  std::function<void()> close;
  void Update() override;
};

}  // namespace engine
