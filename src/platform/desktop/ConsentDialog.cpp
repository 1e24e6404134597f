#include "platform/desktop/ConsentDialog.h"

#include "platform/desktop/WindowDialog.h"

namespace desktop {

void ShowConsentDialog(std::function<void(bool consented)> answered) {
  DialogContent content;
  content.title = "Your privacy";
  content.lines = {"We and our partners would like to use data about this device",
                "to measure adverts and to improve the app."};
  // The form says what Esc does, so Esc may answer: "do not consent".
  content.lines.push_back("Esc answers \"Do not consent\".");
  content.choices = {{"ConsentDeclineButton", "Do not consent", [answered] { answered(false); }},
                  {"ConsentAcceptButton", "Consent", [answered] { answered(true); }, true}};
  content.backChoice = "ConsentDeclineButton";
  ShowWindowDialog(content);
}

}  // namespace desktop
