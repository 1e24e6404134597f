#include "platform/sdk/ConsentSdk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"

namespace sdk {
namespace {
// Error codes as the phone SDK numbers them.
constexpr int kInternalError = 1;
constexpr int kInvalidOperation = 3;

// The SDK answers on a later frame, never inside the call.
void Later(std::function<void()> answer) { engine::Engine::Get().Post(std::move(answer)); }

std::optional<ConsentStatus> StatusFromName(const std::string& name) {
  for (ConsentStatus s : {ConsentStatus::Unknown, ConsentStatus::NotRequired, ConsentStatus::Required,
                          ConsentStatus::Obtained})
    if (name == ConsentStatusName(s)) return s;
  return std::nullopt;
}
}  // namespace

const char* ConsentStatusName(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::NotRequired: return "NotRequired";
    case ConsentStatus::Required: return "Required";
    case ConsentStatus::Obtained: return "Obtained";
    case ConsentStatus::Unknown: break;
  }
  return "Unknown";
}

ConsentInformation& ConsentInformation::Get() { return engine::Engine::Get().Service<ConsentInformation>(); }

void ConsentInformation::ReadFile() {
  stored_.reset();
  if (stateFile_.empty()) return;
  std::ifstream in(stateFile_);
  if (!in) return;  // a first launch
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_object() && j.value("status", nlohmann::json()).is_string()) {
    stored_ = StatusFromName(j["status"].get<std::string>());
    consented_ = j.value("consented", false);
  }
  if (!stored_)
    engine::EngineError("ConsentSdk", "cannot read " + stateFile_ + "; consent is asked again");
}

void ConsentInformation::WriteFile() const {
  if (stateFile_.empty()) return;
  // Written aside and renamed, so a crash never leaves half a file; the aside file is
  // made new, never a link or a file that was already there.
  std::string part = stateFile_ + ".part";
  std::error_code ec;
  std::filesystem::remove(part, ec);
  std::string text = nlohmann::json{{"status", ConsentStatusName(status_)}, {"consented", consented_}}.dump() + "\n";
  int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written) {
    if (fd >= 0) std::filesystem::remove(part, ec);
    engine::EngineError("ConsentSdk", "cannot write " + stateFile_ + "; the answer lasts this session only");
    return;
  }
  std::filesystem::rename(part, stateFile_, ec);
  if (ec) engine::EngineError("ConsentSdk", "cannot write " + stateFile_ + ": " + ec.message());
}

void ConsentInformation::Update(const ConsentRequestParameters& request, ErrorCallback callback) {
  lastRequest_ = request;
  if (!updated_ && !script_) ReadFile();
  Later([request, callback = std::move(callback)] {
    ConsentInformation& self = Get();
    if (self.script_ && self.script_->failUpdate) {
      if (callback) callback(FormError{kInternalError, *self.script_->failUpdate});
      return;
    }
    if (!self.updated_) {
      if (self.script_) {
        self.status_ = self.script_->initial;
      } else if (self.stored_) {
        self.status_ = *self.stored_;
      } else {
        // No answer yet: asked where the law asks for it (the debug geography says where we are).
        self.status_ = request.consentDebugSettings.debugGeography == DebugGeography::EEA
                           ? ConsentStatus::Required
                           : ConsentStatus::NotRequired;
      }
      self.updated_ = true;
    }
    if (callback) callback(std::nullopt);
  });
}

bool ConsentInformation::IsConsentFormAvailable() const {
  if (!updated_) return false;
  return script_ ? script_->formAvailable : true;
}

void ConsentInformation::ShowForm(ErrorCallback onDismissed) {
  if (script_ && script_->failShow) {
    Later([onDismissed, message = *script_->failShow] {
      if (onDismissed) onDismissed(FormError{kInternalError, message});
    });
    return;
  }
  auto dismissed = [onDismissed](bool consented) {
    Get().Answered(consented);
    // The dismissal callback comes on a frame of its own, after the answer is kept.
    Later([onDismissed] {
      if (onDismissed) onDismissed(std::nullopt);
    });
  };
  if (presenter_) {
    presenter_(dismissed);
  } else {
    Later([dismissed] { dismissed(true); });
  }
}

void ConsentInformation::Answered(bool consented) {
  consented_ = consented;
  status_ = script_ ? script_->answer : ConsentStatus::Obtained;
  WriteFile();
}

void ConsentForm::Load(LoadCallback callback) {
  Later([callback = std::move(callback)] {
    ConsentInformation& info = ConsentInformation::Get();
    if (info.script_ && info.script_->failLoad) {
      if (callback) callback(nullptr, FormError{kInternalError, *info.script_->failLoad});
      return;
    }
    if (!info.IsConsentFormAvailable()) {
      if (callback) callback(nullptr, FormError{kInvalidOperation, "No consent form is available"});
      return;
    }
    if (callback) callback(std::make_shared<ConsentForm>(), std::nullopt);
  });
}

void ConsentForm::Show(ErrorCallback onDismissed) { ConsentInformation::Get().ShowForm(std::move(onDismissed)); }

}  // namespace sdk
