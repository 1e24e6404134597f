// The consent flow of the first scene: asks the consent SDK for the consent
// information, loads the form while one is available, shows it while the status reads
// "Required", and calls OnGDPRStatusUpdateCB once the question is settled. An error of
// the SDK at any step is logged and settles the question too: the app goes on with
// whatever the SDK knew rather than waiting on the first scene for ever.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/core/Event.h"
#include "platform/core/Liveness.h"
#include "platform/sdk/ConsentSdk.h"
#include "base/Logger.h"

namespace OV {

class GDPR {
 public:
  using OnGDPRStatusUpdate = std::function<void()>;

  GDPR();
  ~GDPR();
  GDPR(const GDPR&) = delete;
  GDPR& operator=(const GDPR&) = delete;

  engine::Event<> OnGDPRStatusUpdateCB;
  Logger logger{"GDPR"};
  std::shared_ptr<sdk::ConsentForm> _consentForm;

  void TriggerGDPR();
  void OnConsentInfoUpdated(std::optional<sdk::FormError> error);
  void LoadConsentForm();
  void OnLoadConsentForm(std::shared_ptr<sdk::ConsentForm> consentForm, std::optional<sdk::FormError> error);
  void OnShowForm(std::optional<sdk::FormError> error);

 private:
  void Settled();
  // The SDK may answer after this object is gone (the first scene ended): its
  // callbacks are bound to this life, not to the object.
  engine::Liveness life_;
  bool settled_ = false;
};

}  // namespace OV
