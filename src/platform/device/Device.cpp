/*
 * Keeps a record of what the app asks of the device and passes each request to its handler, if one
 * is set; without a handler the record is the whole effect. State changes such as links, pausing
 * and MIDI reach the app through events or a version counter.
 */
#include "platform/device/Device.h"

#include <algorithm>
#include <chrono>

#include "platform/core/Engine.h"
#include "platform/device/Links.h"

namespace engine {

Device& Device::current() { return Engine::Get().Service<Device>(); }

int64_t Device::NowUnixMs() const {
  if (clock_) return *clock_;
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Device::SetClock(int64_t unixMs) { clock_ = std::clamp<int64_t>(unixMs, 0, kLatestUnixMs); }

void Device::AdvanceClock(int64_t ms) {
  // The real clock cannot be moved; SetClock has to come first.
  if (!clock_) return;
  // Both are inside ±kLatestUnixMs here, far from the ends of int64: the sum is exact.
  ms = std::clamp<int64_t>(ms, -kLatestUnixMs, kLatestUnixMs);
  // A clock at 1000 moved by -5000 stops at 0.
  clock_ = std::clamp<int64_t>(*clock_ + ms, 0, kLatestUnixMs);
}

bool Device::HasLaunchIntent(const std::string& package) const {
  return std::find(installedPackages.begin(), installedPackages.end(), package) != installedPackages.end();
}

std::string Device::OpenURL(const std::string& url) {
  std::string why = LinkRefusal(url, platform);
  if (why.empty()) {
    openedUrls.push_back(url);
    if (openUrlHandler) openUrlHandler(url);
  }
  // Sent after the handler has run, and for refusals too. An address reported as opened may still
  // get a second, negative answer through LinkFailed.
  onLinkAnswer.Invoke(LinkAnswer{url, why.empty(), why});
  return why;
}

void Device::LinkFailed(const std::string& url, const std::string& why) { onLinkAnswer.Invoke(LinkAnswer{url, false, why}); }

void Device::CopyToClipboard(const std::string& text) {
  clipboard = text;
  if (clipboardHandler) clipboardHandler(text);
}

void Device::ShowFolder(const std::string& path) {
  shownFolders.push_back(path);
  if (showFolderHandler) showFolderHandler(path);
}

void Device::Share(const SharePayload& payload) {
  shares.push_back(payload);
  if (shareHandler) shareHandler(payload);
}

void Device::SetMidi(bool on, const std::string& offWhy, const std::vector<std::string>& ports) {
  // Setting the same state again leaves midiVersion alone, so watchers see only real changes.
  if (on == midiOn && offWhy == midiOffWhy && ports == midiPorts) return;
  midiOn = on;
  midiOffWhy = offWhy;
  midiPorts = ports;
  ++midiVersion;
}

void Device::MoveTaskToBack() {
  // Counts every request, even when the app is already in the background and SetBackground does
  // nothing.
  ++movedToBack;
  SetBackground(true);
}

void Device::RequestQuit() {
  quitRequested = true;
  if (quitHandler) quitHandler();
}

void Device::SetBackground(bool background) {
  // Listeners hear only changes, and inBackground already holds the new value when they are
  // called.
  if (background == inBackground) return;
  inBackground = background;
  onApplicationPause.Invoke(background);
}

}  // namespace engine
