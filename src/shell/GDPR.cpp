/*
 * Runs consent as a chain of SDK callbacks: update the information, load the form, show it if
 * required, then load again. Each path that ends the chain goes through Settled, which tells the
 * listeners.
 */
#include "shell/GDPR.h"

#include <string>

#include "BuildSettings.h"

namespace OV {

GDPR::GDPR() = default;
GDPR::~GDPR() = default;

void GDPR::TriggerGDPR() {
  sdk::ConsentRequestParameters request;
  request.tagForUnderAgeOfConsent = false;
  request.consentDebugSettings.debugGeography = sdk::DebugGeography::EEA;
  request.consentDebugSettings.testDeviceHashedIds = {settings::kConsentTestDeviceHashedId};
  sdk::ConsentInformation::Get().Update(
      request, life_.Bind([this](std::optional<sdk::FormError> e) { OnConsentInfoUpdated(e); }));
}

void GDPR::OnConsentInfoUpdated(std::optional<sdk::FormError> error) {
  // An error ends the flow here without trying a form; listeners hear the same event as after a
  // success.
  if (error) {
    logger.Error(error->message);
    Settled();
    return;
  }
  if (sdk::ConsentInformation::Get().IsConsentFormAvailable()) {
    LoadConsentForm();
  } else {
    logger.Log("Consent form not available");
    Settled();
  }
}

void GDPR::LoadConsentForm() {
  sdk::ConsentForm::Load(life_.Bind([this](std::shared_ptr<sdk::ConsentForm> form, std::optional<sdk::FormError> e) {
    OnLoadConsentForm(form, e);
  }));
}

void GDPR::OnLoadConsentForm(std::shared_ptr<sdk::ConsentForm> consentForm, std::optional<sdk::FormError> error) {
  if (error) {
    logger.Error(error->message);
    Settled();
    return;
  }
  // Held as a member so the form stays alive while it is on screen, after this callback has
  // returned.
  _consentForm = std::move(consentForm);
  sdk::ConsentInformation& info = sdk::ConsentInformation::Get();
  logger.Log(std::string("ContentStatus: ") + sdk::ConsentStatusName(info.GetConsentStatus()));
  // The status decides, not the form's presence: a form may load although the question is already
  // answered, and then it is not shown.
  if (info.GetConsentStatus() == sdk::ConsentStatus::Required) {
    logger.Log("Consent status required");
    _consentForm->Show(life_.Bind([this](std::optional<sdk::FormError> e) { OnShowForm(e); }));
  } else {
    Settled();
  }
}

void GDPR::OnShowForm(std::optional<sdk::FormError> error) {
  logger.Log("Showing consent form");
  if (error) {
    logger.Error(error->message);
    Settled();
    return;
  }
  logger.Log("Consent provided");
  // A closed form is not taken as an answer. Loading again leads back to the status check, which
  // settles if it no longer reads Required and shows the new form if it still does.
  LoadConsentForm();
}

void GDPR::Settled() {
  if (settled_) return;
  // Set before the listeners run, so a listener that leads back here cannot raise the event a
  // second time.
  settled_ = true;
  OnGDPRStatusUpdateCB.Invoke();
}

}  // namespace OV
