// A file written aside and put under its name only once it is whole: the one way every
// save of the app reaches the disk (takes, the sound of a headless run, screenshots, the
// consent answer). A crash, a kill or a full disk at any moment leaves either the old
// state or the whole new file, never half of one.
//
//   AtomicFile file;
//   if (!file.Open(path) || !file.Write(bytes, n) || !file.Commit(AtomicFile::Replace::Never)) log(file.error());
//
// - The bytes go to a new hidden file beside the target, ".<name>.<16 random hex>.part",
//   created exclusively (never an existing file, never through a link), so nothing planted
//   in the folder can turn the save into a write elsewhere.
// - That file is locked (flock) for as long as it is written, so RemoveLeftovers, run by
//   another instance of the app on the same folder, leaves it alone: only a leftover whose
//   lock can be taken belongs to a save that died.
// - Commit flushes the file, gives it its name and flushes the folder (FileCommit.h, the
//   platform's back end). With Replace::Never the name must be free: nothing that is there
//   (a file, a link, a folder) is ever replaced, and exists() tells the caller to pick
//   another name.
// - Dropped or abandoned before Commit, the temporary file is removed.
// - A commit is whole at once, and lasting once the platform's storage holds it: on a
//   disk that is at the commit's return; a browser's storage takes it a moment later.
//   What reports a save done (a line, a notice, a list entry) waits for WhenStored.
// Depends on the standard library and POSIX file calls only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class AtomicFile {
 public:
  enum class Replace { Never, Allowed };

  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates and locks the temporary file beside `path`; false, with error(), when it
  // cannot. The folder must exist.
  bool Open(const std::string& path, int mode = 0644);
  bool isOpen() const { return fd_ >= 0; }

  // Appends at the current position, or writes at `offset` (a header patched at the end).
  bool Write(const void* bytes, size_t count);
  bool WriteAt(uint64_t offset, const void* bytes, size_t count);
  bool Seek(uint64_t offset);
  // The temporary file's length so far; 0 when it cannot be read.
  uint64_t Length() const;

  // Flushes the bytes, renames the file to `path` (the one given to Open) or to `target`
  // (another name in the same folder), flushes the folder. False, with error(), when any
  // step fails; the temporary file then stays, still open, so the caller can try another
  // name (exists() is true when the name was taken) or Abandon it.
  bool Commit(Replace replace);
  bool CommitAs(const std::string& target, Replace replace);
  // Removes the temporary file; nothing is written under the name.
  void Abandon();

  // True after a Commit that failed only because its name was taken.
  bool exists() const { return exists_; }
  const std::string& error() const { return error_; }
  // The failed step without the reason ("cannot write ...") and the reason's errno.
  const std::string& failedStep() const { return step_; }
  int errorCode() const { return code_; }
  const std::string& temporaryPath() const { return temporary_; }
  // Where the file went: the name of the last successful Commit.
  const std::string& committedPath() const { return committed_; }

  // Runs `then` once every file committed so far is held by the platform's storage,
  // with "" then, or with why the storage did not take it (FileCommit.h): in the caller
  // where a commit's flush is the disk's, later (between two frames) in a browser.
  static void WhenStored(std::function<void(const std::string& notStored)> then);

  // The temporary name for `path`: new and unpredictable at every call.
  static std::string TemporaryPathFor(const std::string& path);
  // Whether `name` (a file name, no folder) has the form TemporaryPathFor gives; `target`
  // receives the name it was meant to get.
  static bool IsTemporaryName(const std::string& name, std::string* target = nullptr);
  // Removes the temporary files of `directory` that no one holds (their lock can be
  // taken) and whose target name `accept` takes; links and other non-regular entries
  // are never touched. Returns how many went.
  static int RemoveLeftovers(const std::string& directory, const std::function<bool(const std::string&)>& accept);
  // The same for a name of the caller's own form.
  static int RemoveUnlockedFiles(const std::string& directory, const std::function<bool(const std::string&)>& isLeftover);

 private:
  bool Fail(const std::string& what, int error);
  int fd_ = -1;
  size_t unstarted_ = 0;  // bytes written since the disk was last asked to start on them
  std::string path_, temporary_, committed_, error_, step_;
  int code_ = 0;
  bool exists_ = false;
};

}  // namespace engine
