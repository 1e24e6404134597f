// Stand-in for the consent SDK: consent information (updated with a request; the
// status; whether a form is available) and the consent form (loaded, then shown until
// the user dismisses it). Shaped like the phone SDK so that the real one can take its
// place. Every answer comes on a later frame, as the real SDK's callbacks do.
//
//   sdk::ConsentInformation::Get().Update(request, [](std::optional<sdk::FormError> e) { ... });
//
// What it knows between launches (the user's answer) is kept in a small file in the
// data directory. Headless, the scenario plays the SDK instead (Configure); the desktop
// driver shows the form as a dialog inside the window (SetPresenter). Depends on the
// engine core (frames) only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
// "Unknown", "NotRequired", "Required", "Obtained".
const char* ConsentStatusName(ConsentStatus status);

enum class DebugGeography { Disabled, EEA, NotEEA };

struct ConsentDebugSettings {
  DebugGeography debugGeography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  ConsentDebugSettings consentDebugSettings;
};

struct FormError {
  int errorCode = 0;
  std::string message;
};

using ErrorCallback = std::function<void(std::optional<FormError>)>;

// A scripted SDK (headless): what it reports, and which step fails with what message.
struct ConsentScript {
  ConsentStatus initial = ConsentStatus::Obtained;  // the status before any answer
  bool formAvailable = true;
  ConsentStatus answer = ConsentStatus::Obtained;   // the status once the form is dismissed
  std::optional<std::string> failUpdate, failLoad, failShow;
};

class ConsentForm;

class ConsentInformation {
 public:
  // One per engine, in its store; a fresh one has no script, no file and no presenter.
  static ConsentInformation& Get();

  // Where the user's answer is kept between launches (empty: nowhere). Set at start:
  // a copy of the answer left half-written there by a save that died is removed, with a
  // line; the answer itself and a save under way are left alone.
  void SetStateFile(std::string path);
  void Script(ConsentScript script) { script_ = std::move(script); }

  // Shows the form; calls `answered` with whether the user consented once they chose.
  // Without a presenter the scripted answer comes on the next frame.
  using Presenter = std::function<void(std::function<void(bool consented)> answered)>;
  void SetPresenter(Presenter presenter) { presenter_ = std::move(presenter); }

  void Update(const ConsentRequestParameters& request, ErrorCallback callback);
  bool IsConsentFormAvailable() const;
  ConsentStatus GetConsentStatus() const { return status_; }

  // The last request sent, for the tests.
  const std::optional<ConsentRequestParameters>& lastRequest() const { return lastRequest_; }
  // Whether the user consented at their last answer (kept with the status).
  bool consented() const { return consented_; }

 private:
  friend class ConsentForm;
  void ShowForm(ErrorCallback onDismissed);
  void Answered(bool consented);
  void ReadFile();
  void WriteFile() const;

  std::optional<ConsentScript> script_;
  std::string stateFile_;
  Presenter presenter_;
  ConsentStatus status_ = ConsentStatus::Unknown;
  std::optional<ConsentStatus> stored_;
  bool consented_ = false;
  bool updated_ = false;
  std::optional<ConsentRequestParameters> lastRequest_;
};

class ConsentForm {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)>;
  // Loads the form; an error when none is available or the script says so.
  static void Load(LoadCallback callback);
  // `onDismissed` gets no error once the user has answered.
  void Show(ErrorCallback onDismissed);
};

}  // namespace sdk
