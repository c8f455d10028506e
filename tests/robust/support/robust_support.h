#pragma once
// What the soak, crash and load tests share: their time budget, a folder of
// their own, and `ddhost serve` on the simulated Quendal as a process.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/process.h"

namespace robust {

// True under DDHOST_SHORT=1 (the sanitizer build): the short setting.
bool ShortRun();
// A length of run: the environment variable `name` in seconds when set,
// else `normal` (or `short_run` under DDHOST_SHORT).
std::chrono::seconds Budget(const char* name, std::chrono::seconds normal, std::chrono::seconds short_run);
// A count: the environment variable `name` when set, else `normal` (or `short_run`).
int Count(const char* name, int normal, int short_run);

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& what);
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// `ddhost --device sim:STATE serve --port 0`, its port read from its first line.
class Serve {
 public:
  explicit Serve(const std::string& state_file);
  ~Serve();
  std::uint16_t port() const { return port_; }
  pid_t pid() const;
  // SIGTERM; the exit status (-1 when it did not end in time).
  int Stop();
  testing_support::DdhostProcess& process() { return *process_; }

 private:
  std::unique_ptr<testing_support::DdhostProcess> process_;
  std::uint16_t port_ = 0;
  bool stopped_ = false;
};

std::string ReadFile(const std::string& path);
// The parsed JSON document of a file, or nullopt when it is missing or not JSON.
std::optional<nlohmann::json> ReadJsonFile(const std::string& path);

// Resident set of a process in KiB (from /proc), 0 when it is gone.
long ResidentKiB(pid_t pid);

}  // namespace robust
