// The steps that make a written file last and put it under its name: flushing a file
// and its folder to the disk, and a rename that never replaces what is there. One back
// end per platform (FileCommitPosix.cpp here; a browser build brings its own, where a
// flush is a sync of the browser's storage). Each returns 0 or an errno value.
// Depends on the standard library only.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Starts writing the file's bytes written so far to the disk, without waiting for it:
// a long file is then mostly on the disk by the time SyncFile waits for it. A hint only,
// nothing to report; a storage without the call does nothing.
void StartWriting(int fd);
// The file's bytes and size on the disk.
int SyncFile(int fd);
// The folder's list of names on the disk (a rename in it is then durable).
int SyncDirectory(const std::string& directory);
// Gives `from` the name `to`; EEXIST when anything (a file, a link, a folder) is at `to`.
int RenameWithoutReplacing(const std::string& from, const std::string& to);
// Gives `from` the name `to`, replacing a file there in one step.
int RenameReplacing(const std::string& from, const std::string& to);
// Runs `then` once everything flushed so far is held by the platform's storage: with ""
// then, or with why the storage did not take it. Where a flush is the disk's, that is at
// once, in the caller; the browser's storage takes the page's files a moment later, and
// `then` comes after the call has returned, between two frames.
void WhenStored(std::function<void(const std::string& notStored)> then);

}  // namespace engine
