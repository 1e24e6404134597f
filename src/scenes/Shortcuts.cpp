/*
 * Builds tooltip text from a button's name. The shortcut table is searched first, then a short
 * list of icon buttons, and a name in neither gives an empty string.
 */
#include "scenes/Shortcuts.h"

#include <cctype>
#include <utility>

namespace scenes {

std::string ShortcutTooltip(const std::string& button) {
  for (const Shortcut& s : kShortcuts) {
    if (button != s.button) continue;
    std::string what = s.what;
    // toupper is undefined for negative char values, hence the unsigned cast; "drone on or off" on
    // B becomes "Drone on or off (B)".
    what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
    return what + " (" + s.keys + ")";
  }
  return "";
}

std::string ButtonTooltip(const std::string& button) {
  std::string tip = ShortcutTooltip(button);
  // A shortcut's text wins over an entry for the same button below.
  if (!tip.empty()) return tip;
  static const std::pair<const char*, const char*> kIcons[] = {
      {"ZoomInButton", "Zoom in: wider keys"},
      {"ZoomOutButton", "Zoom out: more keys"},
      {"MusicNoteButton", "Note names: Western, Indian or none"},
      {"TopBarCloseButton", "Hide the bar"},
      {"TopBarOpenButton", "Show the bar"},
      {"PlayButton", "Play this take"},
      {"StopButton", "Stop playing"},
      {"ShareButton", "Share this take"},
      {"DeleteButton", "Delete this take"},
      {"RecordingsFolderButton", "Show the folder of the takes"},
      {"RecordingsCloseButton", "Close the list"},
      {"SettingsCloseButton", "Close the settings"},
  };
  for (const auto& [name, text] : kIcons)
    if (button == name) return text;
  return "";
}

}  // namespace scenes
