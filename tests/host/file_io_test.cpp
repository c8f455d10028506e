/*
 * Checks host::WriteFileWhole and host::ReadFileWhole, each test working in its own temporary
 * folder. A rewrite must replace the content, keep the target's permission bits and leave the
 * folder with one entry. A write that a file-size limit stops part way must throw FileError and
 * leave the old text and no other entry. Failures must throw FileError with a message that quotes
 * the path and gives a plain-words cause, and a binary string of 200000 bytes must read back
 * unchanged.
 */
#include "host/file_io.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct Folder {
  // The name joins the process id and the running test's name, so the folders of separate
  // processes and separate tests do not collide; current_test_info() is only set while a test
  // runs, so a Folder must be built inside one.
  fs::path path = fs::temp_directory_path() / ("file_io_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Folder() { fs::create_directories(path); }
  // remove_all also deletes anything a failed write left beside the target.
  ~Folder() { fs::remove_all(path); }
  // Counts only the folder's direct entries; a count of 1 after a write shows that nothing but the
  // target is left.
  std::size_t Entries() const { return std::distance(fs::directory_iterator(path), fs::directory_iterator()); }
};

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // Binary mode returns the bytes unchanged, including the zero and newline bytes of the last
  // test.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FileIo, ReplacesTheTargetAndKeepsItsPermissions) {
  Folder f;
  const auto target = f.path / "data.json";
  std::ofstream(target) << "old";
  ::chmod(target.c_str(), 0640);
  host::WriteFileWhole(target.string(), "new content");
  EXPECT_EQ(Read(target), "new content");
  struct stat info{};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The 0777 mask drops the file-type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(f.Entries(), 1u) << "no temporary file stays behind";
}

TEST(FileIo, AWriteThatFailsHalfWayLeavesTheOldFileAndNoTemporary) {
  Folder f;
  const auto target = f.path / "data.json";
  std::ofstream(target) << "old";
  // A file-size limit makes the write fail after its first kilobyte, as a
  // full disk would, whatever rights the test runs with.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; with the signal
  // ignored, the write fails with an error instead.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, which lets the process raise it back to the saved value
  // without privileges.
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // 100000 bytes against a 1024-byte limit, so the write must fail.
  EXPECT_THROW(host::WriteFileWhole(target.string(), std::string(100000, 'x')), host::FileError);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(f.Entries(), 1u);
}

TEST(FileIo, ErrorsNameTheFileInTheUsersWords) {
  Folder f;
  struct Case {
    std::string path;
    bool write;
    std::string expected;
  };
  const Case cases[] = {
      {(f.path / "missing.json").string(), false, "no such file or folder"},
      {f.path.string(), false, "it is a folder"},
      {f.path.string(), true, "it is a folder"},
      {(f.path / "no" / "such" / "x.json").string(), true, "no such file or folder"},
  };
  for (const auto& c : cases) {
    try {
      if (c.write) {
        host::WriteFileWhole(c.path, "x");
      } else {
        host::ReadFileWhole(c.path);
      }
      // Reached only when the call did not throw.
      ADD_FAILURE() << c.path << " did not fail";
    } catch (const host::FileError& e) {
      const std::string text = e.what();
      // The path must appear inside single quotes.
      EXPECT_NE(text.find("'" + c.path + "'"), std::string::npos) << text;
      EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    }
  }
}

TEST(FileIo, ReadsBackWhatItWrote) {
  Folder f;
  const auto target = (f.path / "x.bin").string();
  std::string content(200000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  host::WriteFileWhole(target, content);
  EXPECT_EQ(host::ReadFileWhole(target), content);
}

}  // namespace
