#pragma once
// Files the host writes are written whole or not at all: the content goes to
// a temporary file beside the target, is flushed to disk, and is renamed over
// the target only when complete, so a crash or a full disk leaves the old
// file as it was. "-" stands for standard output (or standard input when read).
//
// A link is followed to the file it names, and that file is replaced: the
// link stays a link. A device, pipe or socket is no file to replace: it is
// written into as it is (so /dev/stdout and /dev/null work, and /dev/full
// fails as a full disk does). What the host reads must be a file, never a
// device or a pipe that may never end, and no larger than the limit given.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace host {

// Reading or writing a file failed; the text says which file and why, in
// the user's words ("cannot write 'x.json': permission denied").
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most read as one file: datasets and state files are some ten
// kilobytes, so anything near this is not what the user meant to name.
inline constexpr std::size_t kReadLimit = std::size_t{64} << 20;

// Replaces `path` with `content` atomically; "-" writes to standard output.
// Throws FileError; the target is then untouched and no temporary file stays.
void WriteFileWhole(const std::string& path, const std::string& content);

// The whole content of `path`; "-" reads standard input. Throws FileError for
// a missing file, a folder, a device, pipe or socket, a file that cannot be
// read, or more than `limit` bytes.
std::string ReadFileWhole(const std::string& path, std::size_t limit = kReadLimit);

// A file opened for reading: a regular file once links are followed, opened
// without waiting on a pipe's writer. Throws FileError ("cannot read 'x': it
// is a pipe, not a file").
class InputFile {
 public:
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  // Its size when it was opened.
  std::uint64_t size() const { return size_; }
  // Up to `n` bytes; 0 at its end. Throws FileError.
  std::size_t Read(char* buffer, std::size_t n);

 private:
  std::string path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// What a path that is no regular file is, in the user's words ("it is a
// pipe, not a file"); empty for a regular file.
std::string NotAFile(mode_t mode);

// The file `path` names once its links are followed (itself when it is no
// link); a link to a file not made yet gives that file's name.
std::string FollowLinks(const std::string& path);

// The size as a user reads it: "64 MiB".
std::string SizeInWords(std::uint64_t bytes);

}  // namespace host
