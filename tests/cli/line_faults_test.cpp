// ddhost against peers that break the rules of the line: a HART-IP server
// that grants an inactivity timer no round trip fits in, answers in another
// version or to another message, answers the session late or never, or
// takes the connection and never speaks TLS; a key file that is a pipe; a
// slave on a serial line that trickles its frames. Every job ends, exits 1
// and says in one line what the peer did.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "hart/serial.h"
#include "tests/cli/background.h"
#include "tests/hart/scripted_server.h"
#include "tests/support/process.h"

namespace {

using hartip_test::Script;
using hartip_test::ScriptedServer;
using testing_support::DdhostProcess;
using std::chrono::milliseconds;
namespace ip = hart::ip;

// Far more than any of these jobs needs; only there so that a job that
// hangs fails the test instead of holding up the suite.
constexpr std::chrono::seconds kHangs{20};

struct Outcome {
  int exit_code;
  std::string out, err;
};

Outcome RunJob(const std::vector<std::string>& args) {
  DdhostProcess p(args);
  const int code = p.Wait(kHangs);
  return {code, p.out(), p.err()};
}

std::string Reach(const std::string& what) { return "ddhost: identify: command 0: " + what + "\n"; }

std::filesystem::path TempDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("ddhost-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(LineFaults, AnInactivityTimerNoRoundTripFitsInIsRefused) {
  for (std::uint32_t granted : {0u, 1u, 99u}) {
    ScriptedServer server(Script{.granted_ms = granted});
    const auto r = RunJob({"--device", server.url(), "--timeout", "0.5", "--retries", "1", "identify"});
    EXPECT_EQ(r.exit_code, 1) << granted << " ms: " << r.err;
    EXPECT_EQ(r.err, Reach(server.url() + " granted an inactivity close timer of " + std::to_string(granted) +
                           " ms, too short to keep a session (at least 100 ms)"));
    EXPECT_EQ(server.received(ip::kKeepAlive), 0) << granted << " ms";
    EXPECT_EQ(server.received(ip::kSessionClose), 1) << granted << " ms: the session granted is closed";
    EXPECT_EQ(server.received(ip::kTokenPassingPdu), 0) << granted << " ms: nothing reaches the device";
  }
  // The shortest timer taken keeps a session that does its work.
  ScriptedServer server(Script{.granted_ms = 100});
  const auto r = RunJob({"--device", server.url(), "identify"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST(LineFaults, AnAnswerInAnotherVersionOrToAnotherMessageIsNoAnswer) {
  struct Case {
    const char* name;
    Script script;
    std::string says;  // after the url
  };
  const Case cases[] = {
      {"session answered in version 9", {.session_version = 9},
       " did not answer the session request within 1 s (it sent a HART-IP version 9 message)"},
      {"PDU answered in version 7", {.pdu_version = 7}, ""},
      {"PDU answered as a Keep Alive", {.pdu_id = ip::kKeepAlive}, ""},
  };
  for (const auto& c : cases) {
    ScriptedServer server(c.script);
    const auto r = RunJob({"--device", server.url(), "--connect-timeout", "1", "--timeout", "0.3", "--retries", "1",
                        "identify"});
    EXPECT_EQ(r.exit_code, 1) << c.name << ": " << r.out;
    const std::string says = c.says.empty() ? "no answer from " + server.url() + " to command 0" : server.url() + c.says;
    EXPECT_EQ(r.err, Reach(says)) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
  }
}

TEST(LineFaults, TheSessionOpensWithinTheConnectTimeoutNotTheRequestTimeout) {
  ScriptedServer slow(Script{.session_delay = milliseconds(1500)});
  auto r = RunJob({"--device", slow.url(), "--timeout", "0.5", "--connect-timeout", "6", "identify"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("device_id = 732225 (0x0B2C41)\n"), std::string::npos) << r.out;

  ScriptedServer mute(Script{.answer_session = false});
  r = RunJob({"--device", mute.url(), "--timeout", "0.3", "--connect-timeout", "1.5", "identify"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, Reach(mute.url() + " did not answer the session request within 1.5 s"));
  EXPECT_EQ(mute.received(ip::kSessionInitiate), 1) << "one request over a stream";
}

TEST(LineFaults, ASecureHandshakeThatTimesOutIsNotTakenForAWrongKey) {
  const auto dir = TempDir("handshake");
  const auto key_file = [&](const std::string& name, const std::string& key) {
    const std::string path = (dir / name).string();
    std::ofstream(path) << "ddhost:" << key << "\n";
    ::chmod(path.c_str(), 0600);
    return path;
  };
  const std::string key = key_file("site.key", "9a8b7c6d5e4f30211203f4e5d6c7b8a9");
  const std::string wrong = key_file("wrong.key", "00112233445566778899aabbccddeeff");

  ScriptedServer mute(Script{.silent = true});
  auto r = RunJob({"--device", mute.url(), "--psk-file", key, "--connect-timeout", "1", "identify"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, Reach(mute.url() +
                         " did not answer the secure handshake within 1 s (is it a HART-IP server that takes secure "
                         "sessions?)"));

  testing_support::Background secure({DDHOST_PATH, "--psk-file", key, "serve", "--port", "0"});
  const std::string url = "hartip://127.0.0.1:" + secure.Port();
  r = RunJob({"--device", url, "--psk-file", wrong, "identify"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, Reach(url + " did not accept the secure session (is the key the server's?)"));
  std::filesystem::remove_all(dir);
}

TEST(LineFaults, AKeyFileThatIsNoRegularFileOrTooLargeIsRefusedUnread) {
  const auto dir = TempDir("keyfile");
  const std::string fifo = (dir / "fifo.key").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = (dir / "folder.key").string();
  std::filesystem::create_directory(folder);
  ::chmod(folder.c_str(), 0700);
  const std::string large = (dir / "large.key").string();
  {
    std::ofstream out(large);
    for (int i = 0; i < 2000; ++i) out << "# a comment line that pads the file out to more than 64 KiB\n";
    out << "ddhost:9a8b7c6d5e4f30211203f4e5d6c7b8a9\n";
  }
  ::chmod(large.c_str(), 0600);
  struct Case {
    std::string path;
    std::string says;
  };
  const Case cases[] = {
      {fifo, " is not a regular file; name the file that holds the key"},
      {folder, " is not a regular file; name the file that holds the key"},
      {large, " is larger than 64 KiB; it should hold one IDENTITY:HEXKEY line"},
  };
  for (const auto& c : cases) {
    const auto r = RunJob({"--device", "hartip://127.0.0.1:9", "--psk-file", c.path, "identify"});
    EXPECT_EQ(r.exit_code, 1) << c.path;
    EXPECT_EQ(r.err, "ddhost: the key file " + c.path + c.says + "\n");
    EXPECT_EQ(r.err.find("9a8b7c"), std::string::npos) << "the key never shows";
  }
  std::filesystem::remove_all(dir);
}

// A slave on a pseudo-terminal that answers every request by trickling a
// frame out one character at a time, each gap just under the 20 character
// times that would end a frame: its own reply, or a burst frame of the
// longest kind that the master has to let pass.
class TricklingSlave {
 public:
  enum class Sends { Reply, LongBurstFrame };
  explicit TricklingSlave(Sends sends) : sends_(sends) {
    char name[256];
    if (::openpty(&far_, &near_, name, nullptr, nullptr) != 0) return;
    ::fcntl(far_, F_SETFD, FD_CLOEXEC);
    ::fcntl(near_, F_SETFD, FD_CLOEXEC);
    path_ = name;
    thread_ = std::thread([this] { Serve(); });
  }
  ~TricklingSlave() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(far_);
    ::close(near_);
  }
  std::string url() const { return "serial:" + path_; }
  int requests() const { return requests_; }

 private:
  void Serve() {
    hart::serial::FrameReader reader;
    while (!stop_) {
      pollfd p{far_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      std::uint8_t b;
      if (::read(far_, &b, 1) != 1 || !reader.Feed(b)) continue;
      ++requests_;
      Trickle(sends_ == Sends::Reply ? device_.Handle(reader.frame()) : LongBurstFrame());
    }
  }
  static hart::Bytes LongBurstFrame() {
    // Burst frame from short address 0, command 3, 255 data bytes.
    hart::Bytes f = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x80, 3, 255};
    f.resize(f.size() + 255, 0x00);
    std::uint8_t check = 0;
    for (std::size_t i = 5; i < f.size(); ++i) check ^= f[i];
    f.push_back(check);
    return f;
  }
  // Preambles and delimiter at once, so that the frame begins within the
  // master's time-out; the rest a character at a time.
  void Trickle(const hart::Bytes& frame) {
    std::size_t start = 0;
    while (start < frame.size() && frame[start] == 0xFF) ++start;
    if (::write(far_, frame.data(), start + 1) != static_cast<ssize_t>(start + 1)) return;
    for (std::size_t i = start + 1; i < frame.size() && !stop_; ++i) {
      std::this_thread::sleep_for(milliseconds(150));
      if (::write(far_, &frame[i], 1) != 1) return;
    }
  }

  Sends sends_;
  int far_ = -1, near_ = -1;
  std::string path_;
  device::SimulatedQuendal device_;
  std::atomic<int> requests_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(LineFaults, ASlaveThatTricklesItsFramesCannotHoldATryPastTheLongestFrame) {
  for (auto sends : {TricklingSlave::Sends::Reply, TricklingSlave::Sends::LongBurstFrame}) {
    TricklingSlave slave(sends);
    const auto r = RunJob({"--device", slave.url(), "--timeout", "0.3", "--retries", "1", "identify"});
    // Which command it is depends on the length of its reply: a short one
    // trickled out may still be whole within the longest frame's time.
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_EQ(r.err.rfind("ddhost: identify: command ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(": no answer from " + slave.url() + " to command "), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_GE(slave.requests(), 1);
  }
}

}  // namespace
