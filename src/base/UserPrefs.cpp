#include "base/UserPrefs.h"

#include "platform/core/AppLog.h"
#include "platform/core/Engine.h"
#include "platform/storage/PrefStore.h"

namespace OV {
namespace {
engine::PrefStore& Store() { return engine::Engine::Get().prefs(); }

// A write the store refused (disk full, read-only) is said once per failure; the value
// keeps its previous stored state.
void ReportFailure(const std::string& key) {
  engine::EngineError("PrefStore", "could not store '" + key + "': " + Store().error());
}
}  // namespace

bool UserPrefs::HasKey(const std::string& key) const { return Store().HasKey(key); }

void UserPrefs::DeleteKey(const std::string& key) {
  if (!Store().DeleteKey(key)) ReportFailure(key);
}

int32_t UserPrefs::GetInt(const std::string& key, int32_t defValue) const {
  return Store().GetInt(key).value_or(defValue);
}

void UserPrefs::SetInt(const std::string& key, int32_t value) {
  if (!Store().SetInt(key, value)) ReportFailure(key);
}

float UserPrefs::GetFloat(const std::string& key, float defValue) const {
  return Store().GetFloat(key).value_or(defValue);
}

void UserPrefs::SetFloat(const std::string& key, float value) {
  if (!Store().SetFloat(key, value)) ReportFailure(key);
}

void UserPrefs::SetString(const std::string& key, const std::string& value) {
  if (!Store().SetString(key, value)) ReportFailure(key);
}

std::string UserPrefs::GetString(const std::string& key, const std::string& defValue) const {
  return Store().GetString(key).value_or(defValue);
}

Decimal UserPrefs::GetDecimal(const std::string& key, const Decimal& defValue) const {
  // A stored NaN or infinity holds no decimal: FromFloat throws, and the caller decides.
  return Decimal::FromFloat(GetFloat(key, defValue.ToFloat()));
}

void UserPrefs::SetDecimal(const std::string& key, const Decimal& value) { SetFloat(key, value.ToFloat()); }

}  // namespace OV
