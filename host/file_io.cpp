#include "host/file_io.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <random>

namespace host {
namespace {

std::string Reason(int error) {
  switch (error) {
    case ENOENT: return "no such file or folder";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "it is a folder";
    case ENOSPC: return "the disk is full";
    case EROFS: return "the file system is read-only";
    case ENOTDIR: return "a part of the path is not a folder";
    case ELOOP: return "its links lead round in a circle";
    case ENXIO: return "it is a pipe or socket that nothing is connected to";
    default: return std::strerror(error);
  }
}

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
  throw FileError(std::string("cannot ") + what + " '" + path + "': " + Reason(error));
}

// Writes all of `data` to `fd`, retrying short writes; the errno on failure.
int WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

std::string TemporaryBeside(const std::filesystem::path& target) {
  static std::mt19937_64 random{std::random_device{}()};
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%08llx.tmp", static_cast<unsigned long long>(random() & 0xffffffffu));
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  return (folder / ("." + target.filename().string() + suffix)).string();
}

// Where a write goes once the links on the way are followed.
struct Target {
  std::string path;      // the file the links end at (or the path itself)
  int descriptor = -1;   // or one of this process's own descriptors (/dev/stdout, /dev/fd/3)
  bool exists = false;
  struct stat info {};
  int error = 0;         // the links could not be followed
};

// The descriptor a link in this process's own /proc/PID/fd folder stands
// for (/dev/stdout and /dev/fd/N lead there); -1 for any other path. Such a
// link names a descriptor, not a path: the text it reads as ("pipe:[42]", a
// file the shell opened for appending) is nothing to replace.
int OwnDescriptor(const std::filesystem::path& link) {
  const std::string name = link.filename().string();
  if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) return -1;
  const auto folder = link.has_parent_path() ? link.parent_path() : std::filesystem::path(".");
  char resolved[PATH_MAX];
  if (::realpath(folder.c_str(), resolved) == nullptr) return -1;
  const std::string own = "/proc/" + std::to_string(::getpid());
  const std::string real = resolved;
  const bool ours = real == own + "/fd" || (real.starts_with(own + "/task/") && real.ends_with("/fd"));
  return ours ? std::stoi(name) : -1;
}

Target Resolve(const std::string& path) {
  Target t;
  std::filesystem::path current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      // Not there yet: the file to make (a missing folder shows when it is made).
      t.path = current.string();
      if (errno != ENOENT && errno != ENOTDIR) t.error = errno;
      return t;
    }
    if (!S_ISLNK(info.st_mode)) {
      t.path = current.string();
      t.exists = true;
      t.info = info;
      return t;
    }
    t.descriptor = OwnDescriptor(current);
    if (t.descriptor >= 0) {
      t.path = current.string();
      return t;
    }
    char text[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), text, sizeof text);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof text) {
      t.error = n < 0 ? errno : ENAMETOOLONG;
      return t;
    }
    const std::filesystem::path next(std::string(text, static_cast<std::size_t>(n)));
    current = next.is_absolute() || !current.has_parent_path() ? next : current.parent_path() / next;
  }
  t.path = current.string();
  t.error = ELOOP;
  return t;
}

std::string FolderOf(const std::string& path) {
  const std::filesystem::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// Into a device, pipe or socket as it is: no temporary file, no rename. A
// pipe nobody reads from is refused rather than waited on.
void WriteInto(const std::string& target, const std::string& shown, const std::string& content) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENXIO) throw FileError("cannot write '" + shown + "': it is a pipe or socket that nothing reads from");
    Fail("write", shown, errno);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  int error = WriteAll(fd, content);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) Fail("write", shown, error);
}

// Through one of this process's descriptors, after what the streams hold.
void WriteThrough(int fd, const std::string& shown, const std::string& content) {
  std::cout.flush();
  std::cerr.flush();
  if (const int error = WriteAll(fd, content); error != 0) Fail("write", shown, error);
}

// A regular file replaced whole: a temporary file beside it, renamed over it.
void Replace(const std::string& target, const std::string& shown, mode_t mode, const std::string& content) {
  const std::string temporary = TemporaryBeside(target);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) Fail("write", shown, errno);
  int error = WriteAll(fd, content);
  if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    Fail("write", shown, error);
  }
  // The rename is durable once the folder itself is on disk.
  const int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

[[noreturn]] void TooLarge(const std::string& what, std::size_t limit) {
  throw FileError("cannot read " + what + ": it holds more than " + SizeInWords(limit) +
                  ", more than a dataset or state file ever does; check that it names the right file");
}

}  // namespace

std::string NotAFile(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISCHR(mode)) return "it is a device, not a file";
  if (S_ISBLK(mode)) return "it is a disk device, not a file";
  if (S_ISFIFO(mode)) return "it is a pipe, not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  return "it is not a file";
}

std::string SizeInWords(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = 1 << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string FollowLinks(const std::string& path) { return Resolve(path).path; }

void WriteFileWhole(const std::string& path, const std::string& content) {
  if (path == "-") {
    std::cout << content;
    std::cout.flush();
    if (!std::cout) throw FileError("cannot write to standard output");
    return;
  }
  const Target target = Resolve(path);
  if (target.error != 0) Fail("write", path, target.error);
  if (target.descriptor >= 0) return WriteThrough(target.descriptor, path, content);
  if (target.exists && !S_ISREG(target.info.st_mode)) {
    // A disk is never written over, a folder cannot be.
    if (S_ISDIR(target.info.st_mode) || S_ISBLK(target.info.st_mode)) {
      throw FileError("cannot write '" + path + "': " + NotAFile(target.info.st_mode));
    }
    return WriteInto(target.path, path, content);
  }
  if (!target.exists && target.path != path) {
    std::error_code ec;
    if (!std::filesystem::is_directory(FolderOf(target.path), ec)) {
      throw FileError("cannot write '" + path + "': it links to '" + target.path + "', whose folder does not exist");
    }
  }
  Replace(target.path, path, target.exists ? target.info.st_mode & 07777 : 0644, content);
}

InputFile::InputFile(const std::string& path) : path_(path) {
  // Not blocking: a pipe's open would wait for a writer that may never come.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    struct stat info {};
    if (errno == ENXIO && ::stat(path.c_str(), &info) == 0) {
      throw FileError("cannot read '" + path + "': " + NotAFile(info.st_mode));
    }
    Fail("read", path, errno);
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    const int error = errno;
    ::close(fd_);
    Fail("read", path, error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd_);
    throw FileError("cannot read '" + path + "': " + NotAFile(info.st_mode));
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  size_ = static_cast<std::uint64_t>(info.st_size);
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t InputFile::Read(char* buffer, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, n);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) Fail("read", path_, errno);
  }
}

std::string ReadFileWhole(const std::string& path, std::size_t limit) {
  std::string text;
  char buffer[65536];
  if (path == "-") {
    while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
      text.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
      if (text.size() > limit) TooLarge("standard input", limit);
    }
    if (std::cin.bad()) throw FileError("cannot read standard input");
    return text;
  }
  InputFile file(path);
  if (file.size() > limit) TooLarge("'" + path + "'", limit);
  // It may grow while it is read; what is read stays within the limit all the same.
  while (const std::size_t n = file.Read(buffer, sizeof buffer)) {
    text.append(buffer, n);
    if (text.size() > limit) TooLarge("'" + path + "'", limit);
  }
  return text;
}

}  // namespace host
