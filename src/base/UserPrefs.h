// The app's wrapper over the engine's stored preferences: integer, float and text
// entries straight through, and decimals kept as float entries.
#pragma once

#include <cstdint>
#include <string>

#include "base/Decimal.h"

namespace OV {

class UserPrefs {
 public:
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);

  int32_t GetInt(const std::string& key, int32_t defValue) const;
  void SetInt(const std::string& key, int32_t value);
  float GetFloat(const std::string& key, float defValue) const;
  void SetFloat(const std::string& key, float value);
  std::string GetString(const std::string& key, const std::string& defValue) const;
  void SetString(const std::string& key, const std::string& value);

  // Stored as the nearest float; read back as at most seven significant digits.
  Decimal GetDecimal(const std::string& key, const Decimal& defValue) const;
  void SetDecimal(const std::string& key, const Decimal& value);
};

}  // namespace OV
