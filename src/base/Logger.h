// The tagged logger every logging component owns. Lines read
// "OV_LOG: <tag> message", "OV_INFO: <tag> message" or "OV_ERROR: <tag> message",
// all written at the platform log's information level.
#pragma once

#include <string>
#include <string_view>

namespace OV {

// A text argument that may be missing (null): written as empty text.
class LogText {
 public:
  LogText(const char* s) : view_(s ? std::string_view(s) : std::string_view()) {}
  LogText(std::nullptr_t) {}
  LogText(const std::string& s) : view_(s) {}
  LogText(std::string_view s) : view_(s) {}
  std::string_view view() const { return view_; }

 private:
  std::string_view view_;
};

class Logger {
 public:
  explicit Logger(LogText tag);

  // The level switches gate the entry points of OV::Utils only, never a Logger itself.
  static bool LOG_LEVEL_DEBUG;
  static bool LOG_LEVEL_INFO;
  static bool LOG_LEVEL_ERROR;

  void Log(LogText msg) const;
  void Info(LogText msg) const;
  void Error(LogText msg) const;
  // Writes with the given tag instead of this logger's own.
  void Log(LogText tag, LogText msg) const;

  const std::string& tag() const { return tag_; }

 private:
  static void Write(std::string_view prefix, std::string_view tag, std::string_view msg);
  std::string tag_;
};

}  // namespace OV
