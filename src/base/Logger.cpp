/*
 * Joins a prefix, a tag and a message into one line for the platform log; the public methods all
 * go through Write and differ only in prefix and tag.
 */
#include "base/Logger.h"

#include "platform/core/AppLog.h"

namespace OV {

bool Logger::LOG_LEVEL_DEBUG = true;
bool Logger::LOG_LEVEL_INFO = true;
bool Logger::LOG_LEVEL_ERROR = true;

// Copies the tag, so the caller's text need not outlive the logger.
Logger::Logger(LogText tag) : tag_(tag.view()) {}

void Logger::Write(std::string_view prefix, std::string_view tag, std::string_view msg) {
  std::string line;
  line.reserve(prefix.size() + tag.size() + msg.size() + 4);
  line.append(prefix).append("<").append(tag).append("> ").append(msg);
  engine::AppLog::Info(line);
}

void Logger::Log(LogText msg) const { Write("OV_LOG: ", tag_, msg.view()); }
void Logger::Info(LogText msg) const { Write("OV_INFO: ", tag_, msg.view()); }
void Logger::Error(LogText msg) const { Write("OV_ERROR: ", tag_, msg.view()); }
void Logger::Log(LogText tag, LogText msg) const { Write("OV_LOG: ", tag.view(), msg.view()); }

}  // namespace OV
