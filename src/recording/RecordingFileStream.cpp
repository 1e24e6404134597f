/*
 * Forwards writes and seeks to one AtomicFile and moves position_ only after they succeed; a false
 * result becomes an exception in Fail.
 */
#include "recording/RecordingFileStream.h"

#include <cerrno>
#include <system_error>

namespace OV {

RecordingFileStream::RecordingFileStream(const std::string& path) : path_(path) {
  if (!file_.Open(path)) Fail();
}

void RecordingFileStream::Fail() const {
  // EIO fills in when the file holds no error code, since code 0 would read as success.
  throw std::system_error(file_.errorCode() ? file_.errorCode() : EIO, std::generic_category(), file_.failedStep());
}

void RecordingFileStream::Write(const void* bytes, size_t count) {
  if (!file_.Write(bytes, count)) Fail();
  position_ += count;
}

void RecordingFileStream::Seek(uint64_t offset) {
  if (!file_.Seek(offset)) Fail();
  position_ = offset;
}

uint64_t RecordingFileStream::Length() const { return file_.Length(); }

std::string RecordingFileStream::Commit(const std::function<std::string(int)>& nameAt, int attempts) {
  for (int i = 0; i < attempts; ++i) {
    if (file_.CommitAs(nameAt(i), engine::AtomicFile::Replace::Never)) return file_.committedPath();
    // The next name is tried only while exists() holds; otherwise the file's own error ends the
    // loop.
    if (!file_.exists()) Fail();
  }
  throw std::system_error(EEXIST, std::generic_category(), "no free name for " + path_);
}

void RecordingFileStream::Close() { file_.Abandon(); }

}  // namespace OV
