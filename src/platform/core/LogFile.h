// A log file that stays small: lines are appended with their local time, and once the
// file passes its cap it becomes NAME.1 (replacing the older one) and a new file
// begins, so the two together never hold much more than twice the cap. The file is
// opened without following a link and only when it is a regular file.
//
//   LogFile log;
//   if (!log.Open(dataDir + "/sonaris.log", LogFile::kDefaultCap, why)) Say(why);
//   AppLog::SetSink([&log](std::string_view line) { log.Write(line); });
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class LogFile {
 public:
  static constexpr size_t kDefaultCap = 1024 * 1024;

  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // False, with why, when the file cannot be opened as a regular file of its own.
  bool Open(const std::string& path, size_t cap, std::string& why);
  void Write(std::string_view line);
  void Close();
  bool isOpen() const { return fd_ >= 0; }

 private:
  bool OpenFile(std::string& why);
  std::string path_;
  size_t cap_ = kDefaultCap;
  size_t size_ = 0;
  int fd_ = -1;
};

}  // namespace engine
