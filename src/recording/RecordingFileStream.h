// The file a take is written through: written aside of its name (engine::AtomicFile) at
// a position that can be moved, so the header can go over the bytes reserved for it
// once the samples are in, and given its name only when it is whole. Nothing that
// already lies under the name (a file, a link, a folder) is opened or replaced: Commit
// takes the first free name of the ones offered. Every failure throws std::system_error
// naming the file and the system's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/storage/AtomicFile.h"

namespace OV {

class RecordingFileStream {
 public:
  explicit RecordingFileStream(const std::string& path);
  RecordingFileStream(const RecordingFileStream&) = delete;
  RecordingFileStream& operator=(const RecordingFileStream&) = delete;

  void Write(const void* bytes, size_t count);
  void Seek(uint64_t offset);
  uint64_t position() const { return position_; }
  uint64_t Length() const;
  // Flushes the file to the disk and gives it the first free name of nameAt(0),
  // nameAt(1), ... (up to `attempts` of them, all in the file's folder); returns it.
  std::string Commit(const std::function<std::string(int)>& nameAt, int attempts);
  // Drops the file unless it was committed. Safe to call twice.
  void Close();
  const std::string& path() const { return path_; }

 private:
  [[noreturn]] void Fail() const;
  std::string path_;
  engine::AtomicFile file_;
  uint64_t position_ = 0;
};

}  // namespace OV
