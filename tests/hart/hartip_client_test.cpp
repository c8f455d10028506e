// The HART-IP client as a field master needs it: a session kept alive while
// idle, closed cleanly, opened afresh when the server dropped it; deadlines
// no peer can stretch; datagrams with retries; secure sessions with a key.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/hart/hartip_peer.h"

namespace {

using namespace hartip_test;

// The connect timeout is fixed at one second. Inactivity defaults to a minute, far longer than any
// of these tests stays idle.
ip::ClientOptions Options(milliseconds timeout, int retries, milliseconds inactivity = milliseconds(60000)) {
  ip::ClientOptions o;
  o.link.timeout = timeout;
  o.link.retries = retries;
  o.link.connect_timeout = milliseconds(1000);
  o.inactivity = inactivity;
  return o;
}

TEST(HartIpClient, KeepsAnIdleSessionAliveAndClosesItCleanly) {
  RunningServer server({}, EchoDevice);
  // A 300 ms inactivity timer against the 1000 ms sleep below means the client must send
  // keep-alives for the session to survive.
  ip::Client client(server.endpoint(), Options(milliseconds(500), 0, milliseconds(300)));
  ASSERT_FALSE(client.Exchange(Command0()).empty());
  std::this_thread::sleep_for(milliseconds(1000));  // three times the inactivity timer
  ASSERT_FALSE(client.Exchange(Command0()).empty());
  EXPECT_EQ(client.sessions_opened(), 1) << "the first session lived on";
  auto seen = server->counters();
  // 1000 ms idle over a 300 ms timer leaves room for at least three keep-alives, and the server
  // must not time the session out.
  EXPECT_GE(seen.keep_alives, 3u);
  EXPECT_EQ(seen.sessions_timed_out, 0u);
  // Close must send Session Close and wait for its answer, which the server counts.
  client.Close();
  seen = server->counters();
  EXPECT_EQ(seen.sessions_closed_by_client, 1u) << "Session Close was sent and answered";
}

TEST(HartIpClient, OpensAFreshSessionAfterTheServerClosedTheOldOne) {
  // Held in a unique_ptr so the first server can be destroyed partway through the test.
  auto first = std::make_unique<RunningServer>(ip::ServerOptions{}, EchoDevice);
  const std::uint16_t port = first->port();
  // The client is aimed at the port number itself, so the second server started on that port
  // receives its next exchange.
  ip::Client client({"127.0.0.1", port}, Options(milliseconds(500), 0));
  ASSERT_FALSE(client.Exchange(Command0()).empty());
  first.reset();  // the server goes away with the session
  ip::ServerOptions again;
  again.port = port;
  RunningServer second(again, EchoDevice);
  EXPECT_FALSE(client.Exchange(Command0()).empty());
  // A second session shows that the client noticed the dead one and started anew rather than
  // failing.
  EXPECT_EQ(client.sessions_opened(), 2);
}

// A server that opens sessions and then answers every request with junk:
// publish messages and answers to other sequence numbers, without end.
class JunkServer {
 public:
  // Binds loopback with a zero port so the system picks a free one. It reads the port back with
  // getsockname before starting the thread that serves it.
  JunkServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 4);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // Setting stop_ ends the send loop. Shutting down the listening socket ends a wait in poll or
  // accept, so the join returns.
  ~JunkServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  std::uint16_t port() const { return port_; }

 private:
  // Serves a single connection and waits up to five seconds for it. It answers the session request
  // with success under that request's own sequence number, then sends junk until stopped or until
  // the client goes away.
  void Serve() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0 || stop_) return;
    const int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    Bytes head(8);
    if (::recv(c, head.data(), 8, MSG_WAITALL) != 8) return;
    auto h = *ip::DecodeHeader(head).header;
    // byte_count includes the eight header bytes, so the body is whatever remains.
    Bytes body(h.byte_count - 8);
    ::recv(c, body.data(), body.size(), MSG_WAITALL);
    const Bytes ok = ip::EncodeMessage({1, ip::kResponse, ip::kSessionInitiate, 0, h.sequence, 0}, body);
    ::send(c, ok.data(), ok.size(), MSG_NOSIGNAL);
    std::uint16_t n = 0;
    const Bytes reply{6, 0x80, 0, 2, 0, 0, 0x84};
    while (!stop_) {
      // Sends a publish message and a response whose sequence number is 1000 ahead of the counter;
      // neither answers the client's own request.
      const Bytes publish = ip::EncodeMessage({1, ip::kPublish, ip::kTokenPassingPdu, 0, n, 0}, reply);
      const Bytes stale = ip::EncodeMessage({1, ip::kResponse, ip::kTokenPassingPdu, 0, static_cast<std::uint16_t>(n + 1000), 0},
                                            reply);
      if (::send(c, publish.data(), publish.size(), MSG_NOSIGNAL) < 0) break;
      if (::send(c, stale.data(), stale.size(), MSG_NOSIGNAL) < 0) break;
      ++n;
      // The 20 ms pace keeps junk arriving throughout each of the client's waits.
      std::this_thread::sleep_for(milliseconds(20));
    }
    ::close(c);
  }
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(HartIpClient, JunkCannotKeepARequestWaitingPastItsDeadline) {
  JunkServer junk;
  ip::Client client({"127.0.0.1", junk.port()}, Options(milliseconds(300), 1));
  const auto start = Clock::now();
  // Each try must end at its own deadline even though messages keep arriving.
  EXPECT_TRUE(client.Exchange(Command0()).empty()) << "no answer of its own came";
  const auto took = Clock::now() - start;
  // A 300 ms timeout with one retry gives two tries, so at least 600 ms. The upper bound shows
  // that the junk stretched neither wait.
  EXPECT_GE(took, milliseconds(600)) << "two tries of 300 ms";
  EXPECT_LT(took, milliseconds(1500));
}

TEST(HartIpClient, GivesUpConnectingAfterTheConnectTimeout) {
  // A listener that never accepts and whose queue is full: the handshake
  // of one more connection never completes.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // A backlog of zero plus four non-blocking connects fills the accept queue, and nothing ever
  // accepts.
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(f, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(f);
  }
  // Gives the filler handshakes time to occupy the queue before the client tries.
  std::this_thread::sleep_for(milliseconds(50));
  ip::ClientOptions o = Options(milliseconds(300), 0);
  // 400 ms appears in the expected error as 0.4 s. The other accepted text covers a connect that
  // completes but gets no answer.
  o.link.connect_timeout = milliseconds(400);
  ip::Client client({"127.0.0.1", ntohs(addr.sin_port)}, o);
  const auto start = Clock::now();
  try {
    client.Exchange(Command0());
    ADD_FAILURE() << "the exchange went through";
  } catch (const hart::TransportError& e) {
    const std::string what = e.what();
    EXPECT_TRUE(what.find("within 0.4 s") != std::string::npos || what.find("did not answer") != std::string::npos)
        << what;
  }
  // Either outcome must arrive well inside 1.5 s.
  EXPECT_LT(Clock::now() - start, milliseconds(1500));
  for (int f : fillers) ::close(f);
  ::close(listener);
}

TEST(HartIpClient, DatagramsEndToEndWithRetries) {
  // calls++ % 2 == 0 drops the 1st, 3rd, 5th and later requests, so every exchange needs exactly
  // one retry and four exchanges cost eight device calls.
  std::atomic<int> calls{0};
  // The device misses every other request: a retry is what gets the answer.
  RunningServer server({}, [&calls](hart::ByteSpan f) { return calls++ % 2 == 0 ? Bytes{} : EchoDevice(f); });
  // Each dropped request costs one whole wait; the wait is long enough for a
  // loaded machine to answer the retry within it.
  ip::Client client(server.endpoint(true), Options(milliseconds(500), 1));
  // A UDP endpoint is described with the hartip+udp scheme, the host and the port.
  EXPECT_EQ(client.Describe(), "hartip+udp://127.0.0.1:" + std::to_string(server.port()));
  for (int i = 0; i < 4; ++i) {
    // Requires zero preambles, as frames over HART-IP carry none.
    const auto reply = hart::DecodeFrame(client.Exchange(Command0()), {0});
    ASSERT_TRUE(reply.ok()) << reply.message;
    EXPECT_EQ(reply.frame->command, 0);
  }
  EXPECT_EQ(calls, 8);
  client.Close();
  // The close is counted over UDP just as over TCP.
  EXPECT_EQ(server->counters().sessions_closed_by_client, 1u);
}

class SecureSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // Names the directory by process and test, so concurrent runs do not share key files.
    dir_ = std::filesystem::temp_directory_path() /
           ("ddhost-psk-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Writes a comment line, then the key line, then sets the file mode;
  // AKeyFileOthersMayReadIsRefused relies on the mode set here.
  std::string KeyFile(const std::string& name, const std::string& line, mode_t mode = 0600) {
    const auto path = (dir_ / name).string();
    std::ofstream(path) << "# HART-IP session key\n" << line << "\n";
    ::chmod(path.c_str(), mode);
    return path;
  }
  // The tests check that this text never appears in any error message.
  static constexpr const char* kKey = "3f1c9a07d2b85e64a1f0c3b9d8e7a6f5";
  std::filesystem::path dir_;
};

TEST_F(SecureSession, TheRightKeyOpensASessionAndNothingElseDoes) {
  ip::ServerOptions so;
  // Key files hold one IDENTITY:HEXKEY line; here the identity is plant-host.
  so.psk_file = KeyFile("server.key", std::string("plant-host:") + kKey);
  RunningServer server(so, EchoDevice);
  EXPECT_TRUE(server->secure());

  ip::ClientOptions good = Options(milliseconds(1000), 0);
  good.psk_file = KeyFile("client.key", std::string("plant-host:") + kKey);
  ip::Client client(server.endpoint(), good);
  EXPECT_FALSE(client.Exchange(Command0()).empty());
  client.Close();
  EXPECT_EQ(server->counters().sessions_closed_by_client, 1u);

  struct Refused {
    const char* name;
    std::string key_line;  // empty: in the clear
  };
  // Each of these must fail with a TransportError: a different key, a different identity with the
  // right key, and no key at all.
  const Refused refused[] = {
      {"wrong key", "plant-host:00112233445566778899aabbccddeeff"},
      {"wrong identity", std::string("intruder:") + kKey},
      {"plaintext", ""},
  };
  for (const auto& r : refused) {
    ip::ClientOptions o = Options(milliseconds(500), 0);
    // An empty key_line leaves psk_file unset, so that client speaks in the clear.
    if (!r.key_line.empty()) o.psk_file = KeyFile("other.key", r.key_line);
    ip::Client other(server.endpoint(), o);
    try {
      other.Exchange(Command0());
      ADD_FAILURE() << r.name << ": the server took it";
    } catch (const hart::TransportError& e) {
      EXPECT_EQ(std::string(e.what()).find(kKey), std::string::npos) << "the key never shows";
    }
  }
  // Only the good client's session was opened; none of the refused clients got that far.
  EXPECT_EQ(server->counters().sessions_opened, 1u);
}

TEST_F(SecureSession, AKeyFileOthersMayReadIsRefused) {
  struct Case {
    const char* name;
    std::string line;
    mode_t mode;
    const char* says;
  };
  // Two permissive modes and three malformed key lines, each paired with words its error must
  // contain.
  const Case cases[] = {
      {"readable by the group", std::string("host:") + kKey, 0640, "chmod 600"},
      {"readable by everyone", std::string("host:") + kKey, 0644, "chmod 600"},
      {"key too short", "host:0011223344", 0600, "shorter than 16 bytes"},
      {"no identity", kKey, 0600, "IDENTITY:HEXKEY"},
      {"not hex", "host:zz1c9a07d2b85e64a1f0c3b9d8e7a6f5", 0600, "hex digits"},
  };
  for (const auto& c : cases) {
    ip::ServerOptions so;
    so.psk_file = KeyFile("k.key", c.line, c.mode);
    try {
      // Constructing the server is where the key file is read, so the error must come from here.
      ip::Server server(so, EchoDevice);
      ADD_FAILURE() << c.name << ": the key was taken";
    } catch (const hart::TransportError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.says), std::string::npos) << c.name << ": " << what;
      // No error text may echo the key, whatever the reason for refusal.
      EXPECT_EQ(what.find(kKey), std::string::npos) << c.name << ": the key never shows";
    }
  }
}

}  // namespace
