// The file a take is written through: an open file written at a position that can be
// moved, so the header can go over the bytes reserved for it once the samples are in.
// Every failure throws std::system_error naming the file and the system's reason.
// Depends on POSIX file calls only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace OV {

class RecordingFileStream {
 public:
  // Creates the file new: an existing file or link of that name is never opened (the
  // creation fails with EEXIST), so a planted link cannot redirect the write.
  explicit RecordingFileStream(const std::string& path);
  ~RecordingFileStream();
  RecordingFileStream(const RecordingFileStream&) = delete;
  RecordingFileStream& operator=(const RecordingFileStream&) = delete;

  void Write(const void* bytes, size_t count);
  void Seek(uint64_t offset);
  uint64_t position() const { return position_; }
  uint64_t Length() const;
  // Forces the bytes to the disk (before the file is renamed into place).
  void Sync();
  // Closes; a failure to close is reported like a failed write. Safe to call twice.
  void Close();
  const std::string& path() const { return path_; }

 private:
  [[noreturn]] void Fail(const char* what) const;
  std::string path_;
  int fd_ = -1;
  uint64_t position_ = 0;
};

}  // namespace OV
