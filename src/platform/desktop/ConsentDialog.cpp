#include "platform/desktop/ConsentDialog.h"

#include "platform/desktop/WindowDialog.h"

namespace desktop {

void ShowConsentDialog(std::function<void(bool consented)> answered) {
  DialogContent content;
  content.title = "Your privacy";
  content.lines = {"We and our partners would like to use data about this device",
                "to measure adverts and to improve the app."};
  content.choices = {{"ConsentDeclineButton", "Do not consent", [answered] { answered(false); }},
                  {"ConsentAcceptButton", "Consent", [answered] { answered(true); }, true}};
  ShowWindowDialog(content);
}

}  // namespace desktop
