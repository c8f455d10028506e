// HART-IP: headers, addresses, and the host talking to the simulated device
// through a HART-IP server over TCP.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "device/simulated_quendal.h"
#include "hart/hartip.h"
#include "host/command_link.h"
#include "tests/support/fixture.h"

namespace {

using hart::Bytes;
namespace ip = hart::ip;

// The encoder fills in the byte count itself: the last header field is passed as 0 but written as
// 0x000D, which is 13, the 8-byte header plus the 5-byte body. The sequence 513 goes out
// big-endian as 0x02, 0x01.
TEST(HartIp, HeaderRoundTripAndErrors) {
  const Bytes body{1, 0, 0, 0xEA, 0x60};
  const Bytes msg = ip::EncodeMessage({1, ip::kRequest, ip::kSessionInitiate, 0, 513, 0}, body);
  EXPECT_EQ(msg, (Bytes{1, 0, 0, 0, 0x02, 0x01, 0x00, 0x0D, 1, 0, 0, 0xEA, 0x60}));
  const auto h = ip::DecodeHeader(msg);
  ASSERT_TRUE(h.header.has_value()) << h.error;
  EXPECT_EQ(h.header->sequence, 513);
  EXPECT_EQ(h.header->byte_count, 13);
  // Each of these three is refused for a different reason: seven bytes cannot hold the 8-byte
  // header, the next claims a byte count of 7, smaller than the header itself, and the last
  // matches a well-formed header except for version 0.
  EXPECT_FALSE(ip::DecodeHeader(Bytes{1, 0, 0, 0, 0, 1, 0}).header);
  EXPECT_FALSE(ip::DecodeHeader(Bytes{1, 0, 3, 0, 0, 1, 0, 7}).header);
  EXPECT_FALSE(ip::DecodeHeader(Bytes{0, 0, 3, 0, 0, 1, 0, 8}).header);
}

// The port defaults to 5094 when none is given, an IPv6 host loses its brackets and a trailing
// slash is accepted, while a scheme other than hartip, an empty host, port 0, a port above 65535
// or a port with letters in it is refused.
TEST(HartIp, DeviceAddresses) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"hartip://127.0.0.1:5094", true, "127.0.0.1", 5094},
      {"hartip://plant-gw", true, "plant-gw", 5094},
      {"hartip://[::1]:20004/", true, "::1", 20004},
      {"http://127.0.0.1:5094", false, "", 0},
      {"hartip://:5094", false, "", 0},
      {"hartip://gw:0", false, "", 0},
      {"hartip://gw:65536", false, "", 0},
      {"hartip://gw:50x", false, "", 0},
  };
  for (const auto& c : cases) {
    const auto e = ip::ParseUrl(c.url);
    // ASSERT rather than EXPECT, because the host and port checks below dereference the result and
    // must not run on a mismatch.
    ASSERT_EQ(e.has_value(), c.ok) << c.url;
    if (!e) continue;
    EXPECT_EQ(e->host, c.host);
    EXPECT_EQ(e->port, c.port);
  }
}

// Each test gets a fresh simulated device behind a server on a port the system picks; the server
// thread runs until stop_ is set and hands every frame to sim_.
class HartIpSession : public ::testing::Test {
 protected:
  void SetUp() override {
    loaded_ = testing_support::LoadHost();
    sim_ = std::make_shared<device::SimulatedQuendal>();
    // The handler captures this, so sim_ must stay alive for as long as server_ can still call it.
    server_ = std::make_unique<ip::Server>(0, [this](hart::ByteSpan f) { return sim_->Handle(f); });
    thread_ = std::thread([this] { server_->Run(stop_); });
  }
  // The stop flag has to be set before the join, or Run would never return and the join would
  // hang.
  void TearDown() override {
    stop_ = true;
    thread_.join();
  }
  std::string Url() const { return "hartip://127.0.0.1:" + std::to_string(server_->port()); }
  std::unique_ptr<host::HartCommandLink> Link(std::chrono::milliseconds timeout) {
    ip::ClientOptions o;
    o.link.timeout = timeout;
    // With no retries, a single unanswered request fails the command at once, which keeps the
    // timeout test short.
    o.link.retries = 0;
    auto client = std::make_shared<ip::Client>(*ip::ParseUrl(Url()), o);
    return std::make_unique<host::HartCommandLink>(*loaded_.host, client);
  }
  // variable_array_index is written before the values are built, so commands 170 and 171 carry the
  // index passed here; other commands get 0.
  host::CommandOutcome Send(host::HartCommandLink& link, int number, std::int64_t index = 0) {
    loaded_->SetValue("variable_array_index", hostmodel::Variant(index));
    host::HostValues values(*loaded_);
    return link.Send(number, values);
  }

  testing_support::LoadedHost loaded_;
  std::shared_ptr<device::SimulatedQuendal> sim_;
  std::unique_ptr<ip::Server> server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(HartIpSession, ReadsAndWritesThroughTheServer) {
  auto link = Link(std::chrono::milliseconds(2000));
  auto out = Send(*link, 0);
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(loaded_->GetValue("device_type").AsInt(), 169);
  // 0x2090 is the index under which command 170 returns the unit that the next line checks.
  out = Send(*link, 170, 0x2090);
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(loaded_->GetValue("Param_AI_Unit_0").AsText(), "mbar");
  // The write path: the host value changes locally, command 171 carries it, and the simulated
  // device's own store must then show "kPa".
  loaded_->SetValue("Param_AI_Unit_0", hostmodel::Variant("kPa"));
  ASSERT_TRUE(Send(*link, 171, 0x2090).ok);
  EXPECT_EQ(sim_->Get("Param_AI_Unit_0").AsText(), "kPa");
}

TEST_F(HartIpSession, ADeviceThatStaysSilentTimesOutAndTheSessionGoesOn) {
  auto link = Link(std::chrono::milliseconds(200));
  ASSERT_TRUE(Send(*link, 0).ok);
  // With the 200 ms timeout and no retries, the faulted command fails; the one after it succeeds,
  // so the client's session stays usable after a silent answer.
  sim_->InjectFault(1, {device::FaultKind::NoAnswer, 0});
  auto out = Send(*link, 170, 0x2090);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, "no answer from " + Url() + " to command 170");
  EXPECT_TRUE(Send(*link, 170, 0x2090).ok);
}

// The server is stopped and destroyed so that nothing listens on its old port any more.
TEST_F(HartIpSession, NoServerNoConnection) {
  const auto port = server_->port();
  stop_ = true;
  thread_.join();
  server_.reset();
  // TearDown joins thread_ again, so an empty thread takes its place to keep that join valid.
  thread_ = std::thread([] {});
  ip::ClientOptions o;
  o.link.timeout = std::chrono::milliseconds(200);
  auto client = std::make_shared<ip::Client>(ip::Endpoint{"127.0.0.1", port}, o);
  host::HartCommandLink link(*loaded_.host, client);
  const auto out = Send(link, 0);
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.message.find("cannot connect to hartip://127.0.0.1:" + std::to_string(port)), std::string::npos)
      << out.message;
}

// A raw socket sends a token-passing PDU with sequence 7 without first initiating a session. The
// server must answer with a NAK that echoes the sequence, and the device must see no command.
TEST_F(HartIpSession, TokenPassingOutsideASessionIsRefused) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(server_->port());
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const Bytes pdu{0x02, 0x80, 0x00, 0x00, 0x82};
  const Bytes msg = ip::EncodeMessage({1, ip::kRequest, ip::kTokenPassingPdu, 0, 7, 0}, pdu);
  ASSERT_EQ(::send(fd, msg.data(), msg.size(), 0), static_cast<ssize_t>(msg.size()));
  Bytes reply(8);
  // MSG_WAITALL blocks until all eight header bytes have arrived, so a reply split across several
  // segments is still read whole.
  ASSERT_EQ(::recv(fd, reply.data(), reply.size(), MSG_WAITALL), 8);
  ::close(fd);
  const auto h = ip::DecodeHeader(reply);
  ASSERT_TRUE(h.header);
  EXPECT_EQ(h.header->type, ip::kNak);
  EXPECT_EQ(h.header->sequence, 7);
  EXPECT_EQ(sim_->CommandsHandled(), 0u);
}

}  // namespace
