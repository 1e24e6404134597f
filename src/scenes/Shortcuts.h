// The window's keyboard shortcuts: one table, read by the desktop driver (which keys do
// what), by the buttons' tooltips and by --help. Keys are written in SDL's key names
// joined by "+" ("Ctrl+R", "Up", "F11"). A shortcut presses its button the way a click
// would; one with a close button and a panel presses the close button while the panel
// shows (its last animation state ends in "Show"), so the key opens and closes it. One
// without a button is the driver's own (full screen, quit, back).
//
// The letter rows of the keyboard play notes, so a shortcut there takes Ctrl, or one of
// the keys the note map leaves free.
#pragma once

#include <string>

namespace scenes {

struct Shortcut {
  const char* keys;
  const char* what;
  const char* button = "";       // pressed by the key; empty: the driver's own
  const char* closeButton = "";  // pressed instead while `panel` shows
  const char* panel = "";
};

inline constexpr Shortcut kShortcuts[] = {
    {"C", "octave coupler on or off", "CouplerButton"},
    {"V", "lower coupler on or off", "LowerCouplerButton"},
    {"[", "scale changer a semitone down", "TransposeDownButton"},
    {"]", "scale changer a semitone up", "TransposeUpButton"},
    {"B", "drone on or off", "DroneButton"},
    {"Up", "pitch up", "PitchUpButton"},
    {"Down", "pitch down", "PitchDownButton"},
    {"Ctrl+R", "start or stop a take", "RecordButton"},
    {"Ctrl+L", "open or close the recordings list", "RecordingsButton", "RecordingsCloseButton", "RecordingsPanel"},
    {"Ctrl+,", "open or close the settings bar", "SettingsButton", "SettingsCloseButton", "SettingsBar"},
    {"F11", "full screen on or off"},
    {"Ctrl+Q", "quit (as the window's close button: the take is saved)"},
    {"Esc", "close what is on top (the back key)"},
};

// The tooltip of a button that has a shortcut ("Pitch up (Up)"), else empty.
std::string ShortcutTooltip(const std::string& button);
// The tooltip of an icon button: with its shortcut where it has one; empty for a
// button whose caption says it all.
std::string ButtonTooltip(const std::string& button);

}  // namespace scenes
