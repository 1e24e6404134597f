#include "shell/GDPR.h"

#include <string>

#include "BuildSettings.h"

namespace OV {
namespace {
// Runs `fn` on the GDPR object if it still exists.
template <class F>
auto Guarded(const std::shared_ptr<GDPR*>& alive, F fn) {
  return [weak = std::weak_ptr<GDPR*>(alive), fn](auto&&... args) {
    if (auto self = weak.lock()) fn(**self, std::forward<decltype(args)>(args)...);
  };
}
}  // namespace

GDPR::GDPR() : alive_(std::make_shared<GDPR*>(this)) {}
GDPR::~GDPR() = default;

void GDPR::TriggerGDPR() {
  sdk::ConsentRequestParameters request;
  request.tagForUnderAgeOfConsent = false;
  request.consentDebugSettings.debugGeography = sdk::DebugGeography::EEA;
  request.consentDebugSettings.testDeviceHashedIds = {settings::kConsentTestDeviceHashedId};
  sdk::ConsentInformation::Get().Update(
      request, Guarded(alive_, [](GDPR& self, std::optional<sdk::FormError> e) { self.OnConsentInfoUpdated(e); }));
}

void GDPR::OnConsentInfoUpdated(std::optional<sdk::FormError> error) {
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
  sdk::ConsentForm::Load(Guarded(alive_, [](GDPR& self, std::shared_ptr<sdk::ConsentForm> form,
                                            std::optional<sdk::FormError> e) { self.OnLoadConsentForm(form, e); }));
}

void GDPR::OnLoadConsentForm(std::shared_ptr<sdk::ConsentForm> consentForm, std::optional<sdk::FormError> error) {
  if (error) {
    logger.Error(error->message);
    Settled();
    return;
  }
  _consentForm = std::move(consentForm);
  sdk::ConsentInformation& info = sdk::ConsentInformation::Get();
  logger.Log(std::string("ContentStatus: ") + sdk::ConsentStatusName(info.GetConsentStatus()));
  if (info.GetConsentStatus() == sdk::ConsentStatus::Required) {
    logger.Log("Consent status required");
    _consentForm->Show(Guarded(alive_, [](GDPR& self, std::optional<sdk::FormError> e) { self.OnShowForm(e); }));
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
  LoadConsentForm();
}

void GDPR::Settled() {
  if (settled_) return;
  settled_ = true;
  OnGDPRStatusUpdateCB.Invoke();
}

}  // namespace OV
