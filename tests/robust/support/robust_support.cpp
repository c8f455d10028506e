/*
 * Holds what the robustness tests share: run lengths and counts taken from the environment, a
 * scratch folder per process, a `ddhost serve` child whose port is read from its output, and small
 * readers for files and /proc.
 */
#include "tests/robust/support/robust_support.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace robust {

namespace fs = std::filesystem;

bool ShortRun() {
  const char* s = std::getenv("DDHOST_SHORT");
  // An unset or empty variable, or "0", means a normal run; any other value means a short one.
  return s && *s && std::string(s) != "0";
}

std::chrono::seconds Budget(const char* name, std::chrono::seconds normal, std::chrono::seconds short_run) {
  // A set variable wins over the short setting; atoi turns text that is not a number into 0
  // seconds.
  if (const char* v = std::getenv(name); v && *v) return std::chrono::seconds(std::atoi(v));
  return ShortRun() ? short_run : normal;
}

int Count(const char* name, int normal, int short_run) {
  if (const char* v = std::getenv(name); v && *v) return std::atoi(v);
  return ShortRun() ? short_run : normal;
}

TempFolder::TempFolder(const std::string& what) {
  // The process id in the name keeps parallel test processes apart; remove_all clears anything an
  // earlier run left under the same name.
  path_ = fs::temp_directory_path() / ("ddhost_" + what + "_" + std::to_string(::getpid()));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing; any value of
  // DDHOST_KEEP_TEST_FILES keeps the folder.
  if (!std::getenv("DDHOST_KEEP_TEST_FILES")) fs::remove_all(path_, ec);
}

Serve::Serve(const std::string& state_file) {
  process_ = std::make_unique<testing_support::DdhostProcess>(
      std::vector<std::string>{"--device", "sim:" + state_file, "serve", "--port", "0"});
  if (!process_->WaitForOutput("hartip://", std::chrono::seconds(30))) {
    throw std::runtime_error("ddhost serve did not start: " + process_->err());
  }
  // The first line names the address; wait for its end.
  for (int i = 0; i < 100; ++i) {
    std::smatch m;
    const std::string out = process_->out();
    static const std::regex address(R"(hartip://[0-9.]+:([0-9]+))");
    if (std::regex_search(out, m, address) && out.find('\n', m.position(0)) != std::string::npos) {
      port_ = static_cast<std::uint16_t>(std::stoi(m[1]));
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw std::runtime_error("ddhost serve named no port: " + process_->out());
}

Serve::~Serve() {
  // Stop runs at most once, whether the test called it or not.
  if (!stopped_) Stop();
}

pid_t Serve::pid() const { return process_->pid(); }

int Serve::Stop() {
  stopped_ = true;
  process_->Signal(SIGTERM);
  return process_->Wait(std::chrono::seconds(20));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::optional<nlohmann::json> ReadJsonFile(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  // With no callback and exceptions turned off, invalid text gives a discarded value instead of
  // throwing.
  auto doc = nlohmann::json::parse(ReadFile(path), nullptr, false);
  if (doc.is_discarded()) return std::nullopt;
  return doc;
}

long ResidentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    // atol skips the spaces after "VmRSS:" and stops at " kB".
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

}  // namespace robust
