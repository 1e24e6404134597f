// The app shell's desktop edges, installed by the desktop driver for the life of the
// window: addresses open in the browser or mail program (what the link policy lets
// through; a failure comes back to the window's notice), the share
// sheet and the consent form are dialogs inside the window, a confirmed exit quits as
// the window's close button does, push messages arrive through the data directory's
// "push-inbox" folder and analytics events are appended to its "analytics.jsonl".
#pragma once

#include <memory>
#include <string>

namespace sdk {
class PushInbox;
}
namespace desktop {
class AddressOpener;
}

namespace app {

class DesktopShell {
 public:
  explicit DesktopShell(const std::string& dataDir);
  ~DesktopShell();
  DesktopShell(const DesktopShell&) = delete;
  DesktopShell& operator=(const DesktopShell&) = delete;

  // Before each frame: picks up dropped push messages, hears how the opened addresses fared.
  void BeforeFrame(double realtimeSeconds);

 private:
  std::unique_ptr<sdk::PushInbox> inbox_;
  std::unique_ptr<desktop::AddressOpener> opener_;
};

}  // namespace app
