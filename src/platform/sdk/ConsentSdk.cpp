/*
 * Runs the consent flow: an update settles the status, a form is loaded and shown, and its
 * dismissal records the user's answer. Callbacks are posted to the engine, and the posted steps
 * work on the one ConsentInformation, which holds the status, the script and the stored answer. An
 * update has to have succeeded before Load hands out a form. A script, when set, decides the
 * status and the failures; otherwise the first successful update takes the status from the state
 * file or, without one, from the request's debug geography.
 */
#include "platform/sdk/ConsentSdk.h"

#include <sys/stat.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/AppLog.h"
#include "platform/core/Engine.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/RegularFile.h"

namespace sdk {
namespace {
// Error codes as the phone SDK numbers them.
constexpr int kInternalError = 1;
constexpr int kInvalidOperation = 3;
// The answer is a line of JSON; anything much larger is not ours.
constexpr size_t kMaxStateBytes = 64 * 1024;

// The SDK answers on a later frame, never inside the call.
void Later(std::function<void()> answer) { engine::Engine::Get().Post(std::move(answer)); }

// Compares with the names ConsentStatusName gives, so saving and reading share one set of
// spellings. A name that matches none gives nullopt, which ReadFile reports like an unreadable
// file.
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
    // Leaves the switch instead of returning, so a value outside the enum also ends up as
    // "Unknown".
    case ConsentStatus::Unknown: break;
  }
  return "Unknown";
}

ConsentInformation& ConsentInformation::Get() { return engine::Engine::Get().Service<ConsentInformation>(); }

void ConsentInformation::SetStateFile(std::string path) {
  stateFile_ = std::move(path);
  if (stateFile_.empty()) return;
  // Splits the path into folder and name: "a/b.json" gives "a" and "b.json", a bare "b.json" gives
  // "." and "b.json", and "/b.json" gives "/" and "b.json".
  const size_t slash = stateFile_.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : stateFile_.substr(0, slash);
  const std::string name = stateFile_.substr(slash == std::string::npos ? 0 : slash + 1);
  // The match is on the exact name, so leftovers meant for other files in the same folder are not
  // accepted for removal.
  const int removed =
      engine::AtomicFile::RemoveLeftovers(folder, [&name](const std::string& target) { return target == name; });
  if (removed > 0)
    engine::AppLog::Info("ConsentSdk: removed " + std::to_string(removed) + (removed == 1 ? " unfinished copy" : " unfinished copies") +
                         " of " + name + " left by an interrupted save");
}

void ConsentInformation::ReadFile() {
  // Cleared first, so a missing, refused or malformed file cannot leave an earlier answer
  // standing.
  stored_.reset();
  if (stateFile_.empty()) return;
  std::string text, why;
  switch (engine::ReadRegularFile(stateFile_, kMaxStateBytes, text, why)) {
    case engine::FileOpen::Missing:
      return;  // a first launch
    case engine::FileOpen::Refused:
      engine::EngineError("ConsentSdk", "cannot read " + stateFile_ + ": " + why + "; consent is asked again");
      return;
    case engine::FileOpen::Opened:
      break;
  }
  // Parsing is told not to throw: broken text gives a discarded value, which is no object, so
  // stored_ stays empty and the error below is logged.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_object() && j.value("status", nlohmann::json()).is_string()) {
    stored_ = StatusFromName(j["status"].get<std::string>());
    consented_ = j.value("consented", false);
  }
  if (!stored_)
    engine::EngineError("ConsentSdk", "cannot read " + stateFile_ + "; consent is asked again");
}

void ConsentInformation::WriteFile() const {
  if (stateFile_.empty()) return;
  // Something other than our file at the name (a FIFO, a link, a folder) is left alone.
  struct stat st {};
  // lstat looks at the name itself and not at a link's target. When nothing is there it fails, and
  // the save goes ahead.
  if (::lstat(stateFile_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    engine::EngineError("ConsentSdk", "cannot write " + stateFile_ + ": it is " + engine::KindOfFile(st.st_mode) +
                                          "; the answer lasts this session only");
    return;
  }
  const std::string text =
      nlohmann::json{{"status", ConsentStatusName(status_)}, {"consented", consented_}}.dump() + "\n";
  engine::AtomicFile file;
  // The steps stop at the first failure, so Commit is reached only after the whole text was
  // written. Mode 0600 keeps the answer readable by its owner alone.
  if (!file.Open(stateFile_, 0600) || !file.Write(text.data(), text.size()) ||
      !file.Commit(engine::AtomicFile::Replace::Allowed)) {
    engine::EngineError("ConsentSdk",
                        "cannot write " + stateFile_ + ": " + file.error() + "; the answer lasts this session only");
    return;
  }
  // Where the storage takes the file later (a browser's), its failure is said then.
  engine::AtomicFile::WhenStored([path = stateFile_](const std::string& notStored) {
    if (!notStored.empty())
      engine::EngineError("ConsentSdk", "cannot keep " + path + ": " + notStored + "; the answer lasts this session only");
  });
}

// The request is recorded and the file read during the call, but the status changes only when the
// posted step runs; until then GetConsentStatus still gives the old one.
void ConsentInformation::Update(const ConsentRequestParameters& request, ErrorCallback callback) {
  lastRequest_ = request;
  // Once an update has succeeded the file is not read again, as the status in memory is the newer
  // one. A script replaces the file altogether.
  if (!updated_ && !script_) ReadFile();
  Later([request, callback = std::move(callback)] {
    ConsentInformation& self = Get();
    // A scripted failure returns before updated_ is set, so a later update can still settle the
    // status.
    if (self.script_ && self.script_->failUpdate) {
      if (callback) callback(FormError{kInternalError, *self.script_->failUpdate});
      return;
    }
    // Only the first success chooses the status. Later ones just report success, so an answer
    // given during the session is not overwritten by the older stored_.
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

// Depends on the update and the script, not on the status: without a script a form is available
// even when the status is NotRequired.
bool ConsentInformation::IsConsentFormAvailable() const {
  if (!updated_) return false;
  return script_ ? script_->formAvailable : true;
}

void ConsentInformation::ShowForm(ErrorCallback onDismissed) {
  // Checked before the presenter is used: a scripted failure shows nothing and records no answer.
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
    // Without a presenter the user counts as having consented. The answer is posted and then posts
    // the dismissal callback in turn, so the caller hears after two steps.
    Later([dismissed] { dismissed(true); });
  }
}

void ConsentInformation::Answered(bool consented) {
  consented_ = consented;
  // Without a script the status becomes Obtained for a refusal too: it says that the user
  // answered, and consented_ says what.
  status_ = script_ ? script_->answer : ConsentStatus::Obtained;
  WriteFile();
}

void ConsentForm::Load(LoadCallback callback) {
  Later([callback = std::move(callback)] {
    ConsentInformation& info = ConsentInformation::Get();
    // The scripted failure is tested first, so its message wins over the one for an unavailable
    // form. Both tests run in the posted step and see the state of that moment.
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

// The form object holds no state; script, presenter and answer all belong to ConsentInformation.
void ConsentForm::Show(ErrorCallback onDismissed) { ConsentInformation::Get().ShowForm(std::move(onDismissed)); }

}  // namespace sdk
