// Opening a file of the app's folders only when it is a plain file: never through a
// link, never waiting on a FIFO or a device for a writer that does not come (the open
// is non-blocking, and the descriptor is checked to be a regular file before a byte is
// read or written). Anything else is refused with the reason.
// Depends on the standard library and POSIX file calls only.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

enum class FileOpen { Opened, Missing, Refused };

// `flags` are open(2)'s (O_RDONLY, O_WRONLY | O_APPEND | O_CREAT, ...); `fd` receives a
// blocking descriptor of a regular file. Missing: nothing is at the path (and O_CREAT
// was not given). Refused: `why` says what is there instead, or the system's reason.
FileOpen OpenRegularFile(const std::string& path, int flags, int& fd, std::string& why, int mode = 0600);

// The whole file, when it is a regular file of at most maxBytes.
FileOpen ReadRegularFile(const std::string& path, size_t maxBytes, std::string& text, std::string& why);

// "a symbolic link", "a FIFO", "a directory", ... for an lstat mode.
std::string KindOfFile(unsigned mode);

}  // namespace engine
