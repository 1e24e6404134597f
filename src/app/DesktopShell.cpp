/*
 * Connects what the app asks of its device to desktop code, by setting hooks on the current
 * engine::Device and on two SDK singletons for as long as this object lives. Requests arrive
 * through those hooks as they are made. Dropped messages and the results of opened addresses are
 * noticed only when BeforeFrame polls for them, so it has to be called steadily. The destructor
 * takes the hooks out again.
 */
#include "app/DesktopShell.h"

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/desktop/Addresses.h"
#include "platform/desktop/ConsentDialog.h"
#include "platform/desktop/ShareSheet.h"
#include "platform/device/Device.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/ConsentSdk.h"
#include "platform/sdk/PushInbox.h"

namespace app {

DesktopShell::DesktopShell(const std::string& dataDir) {
  engine::Device& device = engine::Device::current();
  opener_ = std::make_unique<desktop::AddressOpener>(
      [](const std::string& url, const std::string& why) { engine::Device::current().LinkFailed(url, why); });
  device.openUrlHandler = [this](const std::string& url) { opener_->Open(url); };
  device.clipboardHandler = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
  // Holds its own copy of dataDir, because the constructor's reference need not outlive the call
  // while the handler does.
  device.showFolderHandler = [dataDir](const std::string& folder) {
    // Only the data directory itself is ever shown.
    if (folder == engine::Device::current().persistentDataPath) desktop::ShowDataDirectory(dataDir);
  };
  device.shareHandler = [dataDir](const engine::SharePayload& share) { desktop::OpenShareSheet(share, dataDir); };
  device.quitHandler = [] {
    // Quitting the way the window's close button does: the loop ends, the take is saved.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  };
  sdk::ConsentInformation::Get().SetPresenter(
      [](std::function<void(bool)> answered) { desktop::ShowConsentDialog(std::move(answered)); });
  sdk::Analytics::Get().SetLogFile(dataDir + "/analytics.jsonl");
  inbox_ = std::make_unique<sdk::PushInbox>(dataDir + "/push-inbox");
}

// The body runs before the members are destroyed, so openUrlHandler, which captures this, is
// cleared while opener_ still exists.
DesktopShell::~DesktopShell() {
  engine::Device& device = engine::Device::current();
  device.openUrlHandler = nullptr;
  device.clipboardHandler = nullptr;
  device.showFolderHandler = nullptr;
  device.shareHandler = nullptr;
  device.quitHandler = nullptr;
  sdk::ConsentInformation::Get().SetPresenter(nullptr);
  sdk::Analytics::Get().SetLogFile("");
}

void DesktopShell::BeforeFrame(double realtimeSeconds) {
  inbox_->Poll(realtimeSeconds);
  opener_->Poll();
}

}  // namespace app
