#pragma once
// Files the host writes are written whole or not at all: the content goes to
// a temporary file beside the target, is flushed to disk, and is renamed over
// the target only when complete, so a crash or a full disk leaves the old
// file as it was. "-" stands for standard output (or standard input when read).
#include <stdexcept>
#include <string>

namespace host {

// Reading or writing a file failed; the text says which file and why, in
// the user's words ("cannot write 'x.json': permission denied").
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Replaces `path` with `content` atomically; "-" writes to standard output.
// Throws FileError; the target is then untouched and no temporary file stays.
void WriteFileWhole(const std::string& path, const std::string& content);

// The whole content of `path`; "-" reads standard input. Throws FileError for
// a missing file, a folder, or a file that cannot be read.
std::string ReadFileWhole(const std::string& path);

}  // namespace host
