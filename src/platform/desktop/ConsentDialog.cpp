#include "platform/desktop/ConsentDialog.h"

#include "platform/desktop/WindowDialog.h"

namespace desktop {

void ShowConsentDialog(std::function<void(bool consented)> answered) {
  DialogSpec spec;
  spec.title = "Your privacy";
  spec.lines = {"We and our partners would like to use data about this device",
                "to measure adverts and to improve the app."};
  spec.choices = {{"ConsentDeclineButton", "Do not consent", [answered] { answered(false); }},
                  {"ConsentAcceptButton", "Consent", [answered] { answered(true); }, true}};
  ShowWindowDialog(spec);
}

}  // namespace desktop
