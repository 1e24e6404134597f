// Dialogs drawn inside the window, as objects of the loaded scene: a shade over the
// whole screen, a panel with a title, a few lines and a row of choices. The frame loop
// and the sound go on while one shows; the shade takes the pointer, so nothing behind it
// is played or pressed. A choice closes the dialog, then runs its action.
//
//   desktop::ShowWindowDialog({"Share", {"Hello"}, {{"DialogClose", "Close", nullptr}}});
//
// The pictures are asked for by role ("dialogShade", "dialogPanel", "dialogButton",
// "dialogButtonStrong"); the app paints them. Depends on the engine core and UI.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace desktop {

struct DialogChoice {
  std::string name;     // the button object's name
  std::string caption;
  std::function<void()> action;  // may be empty: the choice only closes
  bool strong = false;  // the choice the dialog leads to
};

struct DialogContent {
  std::string title;
  std::vector<std::string> lines;
  std::vector<DialogChoice> choices;
  // The choice the back key (Esc) makes, by name; empty: the dialog stays on Esc (and
  // nothing under it closes either: it is on top).
  std::string backChoice;
};

// Adds the dialog on top of the loaded scene; null when no scene is loaded. The root is
// named "WindowDialog".
engine::GameObject* ShowWindowDialog(const DialogContent& content);

}  // namespace desktop
