// Ctrl-C in the middle of a job that writes into a device: ddhost stops at
// its next step, closes the job as after a refused step and says so in one
// line; the device keeps its earlier configuration and leaves download mode.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/cli/background.h"
#include "tests/support/fixture.h"

namespace {

using testing_support::RunDdhost;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// A TCP relay that holds every chunk back a little: a slow line to the
// device, so that a signal lands while the job is still sending.
class SlowRelay {
 public:
  // Binding to port 0 lets the kernel pick a free loopback port, which getsockname reads back; on
  // any failure the constructor returns early with port_ still 0 and no accepter thread.
  SlowRelay(int upstream_port, std::chrono::milliseconds delay) : upstream_(upstream_port), delay_(delay) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      return;
    }
    port_ = ntohs(a.sin_port);
    accepter_ = std::thread([this] { Accept(); });
  }
  // Setting stop_ ends every loop within one 50 ms poll; the accepter is joined first, so no pump
  // is appended to pumps_ while it is being joined.
  ~SlowRelay() {
    stop_ = true;
    if (accepter_.joinable()) accepter_.join();
    for (auto& t : pumps_) t.join();
    ::close(listener_);
  }
  // 0 means the listener could not be set up.
  int port() const { return port_; }

 private:
  // Each accepted client gets its own upstream connection and two pump threads, one for each
  // direction; if either the accept or the connect fails, both sockets are closed and the loop
  // goes on.
  void Accept() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      const int device = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<std::uint16_t>(upstream_));
      if (client < 0 || ::connect(device, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(client);
        ::close(device);
        continue;
      }
      pumps_.emplace_back([this, client, device] { Pump(client, device); });
      pumps_.emplace_back([this, client, device] { Pump(device, client); });
    }
  }
  // Every chunk waits delay_ before it is forwarded; the loop ends on end of stream, a receive
  // error or a short send, and shutdown then passes end of stream on while the other direction
  // keeps running.
  void Pump(int from, int to) {
    char buffer[4096];
    while (!stop_) {
      pollfd p{from, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      std::this_thread::sleep_for(delay_);
      // MSG_NOSIGNAL stops a peer that has gone away from raising SIGPIPE in the test process.
      if (::send(to, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) break;
    }
    ::shutdown(to, SHUT_WR);
  }

  int upstream_;
  std::chrono::milliseconds delay_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread accepter_;
  std::vector<std::thread> pumps_;
};

// A missing file counts as 0 lines, so the wait below keeps polling until the child starts writing
// its audit log.
std::size_t Lines(const std::string& path) {
  std::ifstream in(path);
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

// Returns the whole file, or an empty string if it cannot be opened.
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Interrupt, CtrlCDuringADownloadPutsTheDeviceBackAndSaysSo) {
  // The pid in the folder name keeps concurrent runs of this test apart.
  const auto dir = std::filesystem::temp_directory_path() / ("ddhost_interrupt_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string log = (dir / "audit.jsonl").string(), err = (dir / "err.txt").string();
  const std::string dataset = (dir / "changed.json").string();

  testing_support::Background served({DDHOST_PATH, "serve", "--port", "0"});
  ASSERT_FALSE(served.Port().empty()) << served.first_line();
  const std::string device = "hartip://127.0.0.1:" + served.Port();
  // The upload goes straight to the server and sets the baseline; the edited copy changes damping
  // to 9.5 and the unit to bar, so the download has values to write.
  const auto up = RunDdhost({"--device", device, "upload"});
  ASSERT_EQ(up.exit_code, 0) << up.err;
  Json doc = Json::parse(up.out);
  const Json damping_before = doc["values"]["Param_AI_Damping_0"]["raw"];
  doc["values"]["Param_AI_Damping_0"]["raw"] = 9.5;
  doc["values"]["Param_AI_Unit_0"]["raw"] = "bar";
  std::ofstream(dataset) << doc.dump();

  // 5 ms per chunk slows the download enough for SIGINT to arrive while it is still sending.
  SlowRelay slow(std::stoi(served.Port()), 5ms);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("DDHOST_AUDIT_LOG", log.c_str(), 1);
    ::freopen(err.c_str(), "w", stderr);
    ::freopen("/dev/null", "w", stdout);
    // The child reaches the server only through the relay; its audit log and stderr go to files
    // the parent reads, and _exit(127) runs only if execl fails.
    const std::string via = "hartip://127.0.0.1:" + std::to_string(slow.port());
    ::execl(DDHOST_PATH, DDHOST_PATH, "--device", via.c_str(), "download", dataset.c_str(), nullptr);
    ::_exit(127);
  }
  // Ctrl-C once some values are in the device.
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  while (Lines(log) < 10 && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(10ms);
  // Ten audit lines are taken as proof that writes are under way; after 60 s the test fails and
  // shows the child's stderr.
  ASSERT_GE(Lines(log), 10u) << Slurp(err);
  ::kill(pid, SIGINT);
  int status = 0;
  ::waitpid(pid, &status, 0);

  // WIFEXITED means ddhost caught SIGINT and exited on its own; death by the signal would make
  // this false.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of closing the job";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string said = Slurp(err);
  EXPECT_NE(said.find("stopping after the current step"), std::string::npos) << said;
  EXPECT_NE(said.find("ddhost: the download was stopped at the user's request before "), std::string::npos) << said;
  EXPECT_NE(said.find("the device holds its earlier configuration"), std::string::npos) << said;

  // This upload bypasses the relay and shows what the device now holds.
  const auto after = RunDdhost({"--device", device, "upload"});
  ASSERT_EQ(after.exit_code, 0) << after.err;
  const Json now = Json::parse(after.out)["values"];
  EXPECT_EQ(now["Param_AI_Damping_0"]["raw"], damping_before);
  // mbar is the value before the download began, not the bar from the edited copy.
  EXPECT_EQ(now["Param_AI_Unit_0"]["raw"], "mbar");
  const auto mode = RunDdhost({"--device", device, "read", "Param_Download", "--json"});
  EXPECT_EQ(Json::parse(mode.out)["value"], 0) << mode.out << mode.err;
  // The temporary folder, with its log, stderr copy and dataset, is removed.
  std::filesystem::remove_all(dir);
}

}  // namespace
