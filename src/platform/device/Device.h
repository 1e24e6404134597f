// What the app asks of the device: which platform and build this is, the wall clock,
// opening addresses, the share sheet, the app going to the background and back, sending
// itself to the background (Android) and quitting (desktop).
// Headless everything is simulated and recorded for the scenario dump; the desktop
// driver plugs in the real handlers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Event.h"

namespace engine {

enum class Platform { Desktop, Android, IOS };

// What became of an address the app asked to open: handed on, or refused (by the link
// policy, or later by the desktop when no program took it) with the reason.
struct LinkAnswer {
  std::string url;
  bool opened = false;
  std::string why;
};

struct SharePayload {
  std::string title, subject, text, link, file;
};

class Device {
 public:
  // The engine's device, which the drivers set up.
  static Device& current();

  Platform platform = Platform::Desktop;
  bool buildRelease = true;
  bool developmentBuild = false;
  bool headless = true;
  std::string version;
  std::string packageId;
  std::vector<std::string> installedPackages;
  // Android's package manager: whether `package` has a launch intent (an installed app
  // that can be started). Headless, the scenario's installed packages have one.
  bool HasLaunchIntent(const std::string& package) const;
  std::string persistentDataPath;

  // Wall clock in Unix milliseconds: simulated once set (headless), real otherwise.
  // The simulated clock stays within 0..kLatestUnixMs, so adding to it never overflows
  // and every moment it shows has a calendar date and a short file name.
  static constexpr int64_t kLatestUnixMs = 253402300799999;  // 9999-12-31 23:59:59.999 UTC
  int64_t NowUnixMs() const;
  void SetClock(int64_t unixMs);
  // Moves a simulated clock by ms (negative: back); it stops at either end.
  void AdvanceClock(int64_t ms);
  bool clockSimulated() const { return clock_.has_value(); }

  // Opens an address with whatever the scheme calls for, when the link policy
  // (Links.h) allows it on this platform; recorded in openedUrls when handed on.
  // Returns empty when handed on, else why not. Either way onLinkAnswer hears of it.
  std::string OpenURL(const std::string& url);
  std::function<void(const std::string&)> openUrlHandler;
  std::vector<std::string> openedUrls;
  // The handler found later that nothing opened the address (no browser, say).
  void LinkFailed(const std::string& url, const std::string& why);
  Event<const LinkAnswer&> onLinkAnswer;

  // Puts a text on the clipboard (the desktop's; headless only recorded).
  void CopyToClipboard(const std::string& text);
  std::function<void(const std::string&)> clipboardHandler;
  std::string clipboard;

  // Shows a folder of the app's in the desktop's file manager (the recordings panel's
  // folder button); recorded.
  void ShowFolder(const std::string& path);
  std::function<void(const std::string&)> showFolderHandler;
  std::vector<std::string> shownFolders;

  void Share(const SharePayload& payload);
  std::function<void(const SharePayload&)> shareHandler;
  std::vector<SharePayload> shares;

  // Android's activity moveTaskToBack(true): the app's task goes to the background,
  // the process lives on. Counted for the dump.
  void MoveTaskToBack();
  int movedToBack = 0;

  // The app asks to quit, as the desktop window's close button does; the driver's
  // handler carries it out (headless it is only recorded).
  void RequestQuit();
  std::function<void()> quitHandler;
  bool quitRequested = false;

  // The machine's sound and MIDI as the driver found them, for the app to show. Headless
  // the sound is on (it goes to the run's audio file) and MIDI is the scenario's.
  bool soundOn = true;
  std::string soundOffWhy;
  bool midiOn = false;
  std::string midiOffWhy;
  std::vector<std::string> midiPorts;  // the open input ports, by name
  // Sets the MIDI state; midiVersion counts the changes, so a watcher looks cheaply.
  void SetMidi(bool on, const std::string& offWhy, const std::vector<std::string>& ports);
  int midiVersion = 0;

  // Foreground/background: the listeners get true when the app goes to the background.
  Event<bool> onApplicationPause;
  bool inBackground = false;
  void SetBackground(bool background);

 private:
  std::optional<int64_t> clock_;
};

}  // namespace engine
