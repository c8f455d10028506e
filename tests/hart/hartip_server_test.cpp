// The HART-IP server against many clients, some of them hostile: none may
// delay another, every session's timers hold, every message gets the answer
// the HART-IP rules give.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "device/simulated_quendal.h"
#include "tests/hart/hartip_peer.h"

namespace {

using namespace hartip_test;

// One attempt by default, with a two-second connect timeout.
ip::ClientOptions Quick(milliseconds timeout = milliseconds(1000), int retries = 0) {
  ip::ClientOptions o;
  o.link.timeout = timeout;
  o.link.retries = retries;
  o.link.connect_timeout = milliseconds(2000);
  return o;
}

// A well-behaved client's session and ten exchanges; how long they took.
milliseconds ServeOneClient(const ip::Endpoint& endpoint) {
  // Opens a fresh client, so the measured time covers connecting, the session handshake, the ten
  // exchanges and the close.
  const auto start = Clock::now();
  ip::Client client(endpoint, Quick());
  for (int i = 0; i < 10; ++i) {
    const Bytes reply = client.Exchange(Command0());
    EXPECT_FALSE(reply.empty()) << "exchange " << i;
  }
  client.Close();
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

TEST(HartIpServer, AMisbehavingClientLeavesTheNextOneServedInItsNormalTime) {
  struct Case {
    const char* name;
    std::function<void(RawPeer&, std::atomic<bool>&)> misbehave;
    bool dropped_at_once;  // the server closes that connection without waiting for a timer
  };
  // Each case gets a fresh server with a 30 s read timeout. The good client can finish in under 2
  // s only if one stalled connection does not hold up the others.
  const Case cases[] = {
      {"idle connection", [](RawPeer&, std::atomic<bool>&) {}, false},
      {"truncated header", [](RawPeer& p, std::atomic<bool>&) { p.Send({1, 0, 0}); }, false},
      {"byte count larger than it sends",
       [](RawPeer& p, std::atomic<bool>&) { p.Send({1, 0, 3, 0, 0, 1, 0x01, 0x00, 0x02}); }, false},
      {"byte count above the largest message",
       [](RawPeer& p, std::atomic<bool>&) { p.Send({1, 0, 3, 0, 0, 1, 0xFF, 0xF0}); }, true},
      {"flood of garbage",
       [](RawPeer& p, std::atomic<bool>& stop) {
         // Sends fixed-seed random bytes in 4096-byte blocks until stop is set, or until the
         // server closes the connection and send fails.
         std::mt19937 random(7);
         Bytes junk(4096);
         while (!stop) {
           for (auto& b : junk) b = static_cast<std::uint8_t>(random());
           if (!p.Send(junk)) break;
         }
       },
       true},
  };
  for (const auto& c : cases) {
    ip::ServerOptions o;
    o.read_timeout = milliseconds(30000);  // far longer than the well-behaved client needs
    RunningServer server(o, EchoDevice);
    // The bad peer connects first, and its thread gets a 50 ms head start before the good client
    // begins.
    RawPeer bad(server.port());
    ASSERT_TRUE(bad.connected()) << c.name;
    std::atomic<bool> stop{false};
    std::thread misbehaving([&] { c.misbehave(bad, stop); });
    std::this_thread::sleep_for(milliseconds(50));
    const milliseconds took = ServeOneClient(server.endpoint());
    EXPECT_LT(took.count(), 2000) << c.name;
    if (c.dropped_at_once) {
      // Cases marked dropped_at_once must see the connection closed within 2 s, far below the read
      // timeout.
      EXPECT_TRUE(bad.ClosedWithin(milliseconds(2000))) << c.name;
    }
    // stop is set before the join because the flood loop ends only on it or on a failed send; the
    // other cases return at once.
    stop = true;
    misbehaving.join();
  }
}

TEST(HartIpServer, AMessageBegunMustEndWithinTheReadTimeout) {
  ip::ServerOptions o;
  // With a 300 ms read timeout, both peers below stall partway through a message and must be
  // dropped.
  o.read_timeout = milliseconds(300);
  RunningServer server(o, EchoDevice);
  RawPeer header(server.port());
  // Three bytes of a header and nothing more, sent before any session exists.
  header.Send({1, 0, 3});
  RawPeer body(server.port());
  // This peer stalls inside a message body, after a session is open.
  ASSERT_TRUE(body.Initiate(60000));
  body.Send({1, 0, 3, 0, 0, 2, 0, 20, 0x02});
  const auto start = Clock::now();
  EXPECT_TRUE(header.ClosedWithin(milliseconds(3000)));
  EXPECT_TRUE(body.ClosedWithin(milliseconds(3000)));
  // Both must be closed well inside 2.5 s, and the server must count exactly these two drops.
  EXPECT_LT(Clock::now() - start, milliseconds(2500));
  EXPECT_EQ(server->counters().connections_dropped, 2u);
}

TEST(HartIpServer, TheInactivityTimerOfTheSessionRequestClosesAnIdleSession) {
  RunningServer server({}, EchoDevice);
  RawPeer idle(server.port());
  // Both sessions ask for a 300 ms inactivity timer.
  ASSERT_TRUE(idle.Initiate(300));
  RawPeer busy(server.port());
  ASSERT_TRUE(busy.Initiate(300, 1));
  // The busy session keeps its timer fresh with keep-alives.
  for (int i = 0; i < 6; ++i) {
    std::this_thread::sleep_for(milliseconds(100));
    // Sequence numbers start at 2 because each session's initiate used 1.
    ASSERT_TRUE(busy.Send(ip::EncodeMessage({1, ip::kRequest, ip::kKeepAlive, 0, static_cast<std::uint16_t>(i + 2), 0}, {})));
    auto m = busy.Receive();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->first.type, ip::kResponse);
  }
  // Six keep-alives 100 ms apart take at least 600 ms, twice the idle session's timer, so 100 ms
  // more is enough to see it closed.
  EXPECT_TRUE(idle.ClosedWithin(milliseconds(100))) << "closed after its 300 ms, while the other stayed";
  EXPECT_FALSE(busy.ClosedWithin(milliseconds(50)));
  // Exactly one session timed out; the keep-alives kept the busy one from being counted.
  EXPECT_EQ(server->counters().sessions_timed_out, 1u);
}

// Each case gets a fresh connection and first opens a session when in_session is set. It sends one
// message with sequence 5 and checks the answer's type and status. The answer must also echo the
// request's id and sequence number.
TEST(HartIpServer, EveryMessageGetsTheAnswerTheRulesGive) {
  struct Case {
    const char* name;
    bool in_session;
    ip::Header header;
    Bytes body;
    std::uint8_t type;
    std::uint8_t status;
  };
  const Bytes initiate{1, 0, 0, 0xEA, 0x60};
  const Case cases[] = {
      {"unknown message id", true, {1, ip::kRequest, 9, 0, 5, 0}, {}, ip::kNak, ip::kStatusNotImplemented},
      {"unknown message type", true, {1, 7, ip::kKeepAlive, 0, 5, 0}, {}, ip::kNak, ip::kStatusNotImplemented},
      {"PDU outside a session", false, {1, ip::kRequest, ip::kTokenPassingPdu, 0, 5, 0}, {2, 0x80, 0, 0, 0x82},
       ip::kNak, 0},
      {"version 2 in the clear", false, {2, ip::kRequest, ip::kSessionInitiate, 0, 5, 0}, initiate, ip::kResponse,
       ip::kStatusVersionNotSupported},
      {"session request too short", false, {1, ip::kRequest, ip::kSessionInitiate, 0, 5, 0}, {1, 0}, ip::kResponse,
       ip::kStatusTooFewDataBytes},
      {"unknown master type", false, {1, ip::kRequest, ip::kSessionInitiate, 0, 5, 0}, {7, 0, 0, 0xEA, 0x60},
       ip::kResponse, ip::kStatusInvalidSelection},
      {"second session request", true, {1, ip::kRequest, ip::kSessionInitiate, 0, 5, 0}, initiate, ip::kResponse,
       ip::kStatusSessionExists},
      {"inactivity timer below the least", false, {1, ip::kRequest, ip::kSessionInitiate, 0, 5, 0}, {1, 0, 0, 0, 1},
       ip::kResponse, ip::kStatusSetToNearest},
      {"inactivity timer of a day, above the most", false, {1, ip::kRequest, ip::kSessionInitiate, 0, 5, 0},
       {1, 0x05, 0x26, 0x5C, 0x00}, ip::kResponse, ip::kStatusSetToNearest},
  };
  // One server serves all cases; the per-case session state lives in each RawPeer's connection.
  RunningServer server({}, EchoDevice);
  for (const auto& c : cases) {
    RawPeer peer(server.port());
    if (c.in_session) {
      ASSERT_TRUE(peer.Initiate(60000)) << c.name;
    }
    ASSERT_TRUE(peer.Send(ip::EncodeMessage(c.header, c.body))) << c.name;
    auto m = peer.Receive();
    ASSERT_TRUE(m) << c.name << ": no answer";
    EXPECT_EQ(m->first.type, c.type) << c.name;
    EXPECT_EQ(m->first.status, c.status) << c.name;
    EXPECT_EQ(m->first.id, c.header.id) << c.name;
    EXPECT_EQ(m->first.sequence, 5) << c.name;
  }
}

TEST(HartIpServer, ThirtyTwoClientsReadFromTheOneDeviceAtOnce) {
  auto sim = std::make_shared<device::SimulatedQuendal>();
  RunningServer server({}, [sim](hart::ByteSpan f) { return sim->Handle(f); });
  // 243 & 0x3F = 51, the low six manufacturer bits, as in the long-frame test.
  const auto unique = hart::Address::Unique(243 & 0x3F, 169, 732225);
  const Bytes read_unit = hart::EncodeFrame(hart::Request(unique, 170, {0x20, 0x90}));
  // 32 clients × 25 reads gives 800 replies, all expected good.
  constexpr int kClients = 32;
  constexpr int kReads = 25;
  std::atomic<int> good{0};
  std::atomic<int> bad{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    // i % 4 == 0 makes every fourth client use UDP, 8 of the 32. udp is captured by value, so each
    // thread keeps its own.
    clients.emplace_back([&, udp = i % 4 == 0] {
      try {
        ip::Client client(server.endpoint(udp), Quick(milliseconds(2000), 1));
        for (int r = 0; r < kReads; ++r) {
          const auto reply = hart::DecodeFrame(client.Exchange(read_unit), {0});
          (reply.ok() && reply.frame->response_code() == 0 ? good : bad)++;
        }
        client.Close();
      } catch (const hart::TransportError&) {
        // A transport error counts every read of that client as bad, whichever read failed.
        bad += kReads;
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(good, kClients * kReads);
  EXPECT_EQ(bad, 0);
  // Sessions are counted for UDP clients as for TCP ones, so both totals equal the client count.
  EXPECT_EQ(server->counters().sessions_opened, static_cast<std::uint64_t>(kClients));
  EXPECT_EQ(server->counters().sessions_closed_by_client, static_cast<std::uint64_t>(kClients));
}

// A UDP peer on a fresh source port of `source` that asks for a session with
// a day's inactivity timer, takes the answer and goes away for good. False
// when the address cannot be used or no answer came.
bool InitiateAndVanish(std::uint16_t port, const char* source = "127.0.0.1") {
  // The bind below uses port 0, which gives each call a fresh ephemeral source port.
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source, &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Bytes body{ip::kPrimaryMasterType};
  // 24 × 3600 × 1000 = 86,400,000 ms, one day, written as four bytes.
  hart::PutUnsigned(24u * 3600u * 1000u, 4, body);
  const Bytes request = ip::EncodeMessage({1, ip::kRequest, ip::kSessionInitiate, 0, 1, 0}, body);
  bool answered = false;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
      ::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
          static_cast<ssize_t>(request.size())) {
    pollfd p{fd, POLLIN, 0};
    std::uint8_t answer[64];
    // Any answer within 2 s counts and its content is not checked. The socket is closed
    // afterwards, so that source port is never heard again.
    answered = ::poll(&p, 1, 2000) > 0 && ::recv(fd, answer, sizeof answer, 0) > 0;
  }
  ::close(fd);
  return answered;
}

// A well-behaved client's session and one exchange.
bool Served(const ip::Endpoint& endpoint) {
  // A TransportError counts as not served, so the caller sees false instead of an exception.
  try {
    ip::Client client(endpoint, Quick());
    const bool answered = !client.Exchange(Command0()).empty();
    client.Close();
    return answered;
  } catch (const hart::TransportError&) {
    return false;
  }
}

TEST(HartIpServer, SessionsOpenedAndAbandonedLockNobodyOut) {
  RunningServer server({}, EchoDevice);
  // More than the server's sessions, each from a source port never heard again.
  for (int i = 0; i < 1100; ++i) ASSERT_TRUE(InitiateAndVanish(server.port())) << i;
  EXPECT_TRUE(Served(server.endpoint(false))) << "over TCP";
  EXPECT_TRUE(Served(server.endpoint(true))) << "over UDP";
  // Eviction must have happened, and both transports must still have been served afterwards.
  EXPECT_GT(server->counters().sessions_evicted, 0u);
}

TEST(HartIpServer, ASourceThatOpensManySessionsEndsOnlyItsOwn) {
  ip::ServerOptions o;
  // At most 16 sessions in all and 8 per source address.
  o.max_sessions = 16;
  o.max_sessions_per_source = 8;
  RunningServer server(o, EchoDevice);
  RawPeer idle(server.port());
  ASSERT_TRUE(idle.Initiate(60000));
  if (!InitiateAndVanish(server.port(), "127.0.0.2")) GTEST_SKIP() << "no second loopback address here";
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(InitiateAndVanish(server.port(), "127.0.0.2")) << i;
  // The session idle longest, from another address, is still open.
  ASSERT_TRUE(idle.Send(ip::EncodeMessage({1, ip::kRequest, ip::kKeepAlive, 0, 2, 0}, {})));
  const auto m = idle.Receive();
  ASSERT_TRUE(m) << "the idle session was closed";
  EXPECT_EQ(m->first.type, ip::kResponse);
  EXPECT_TRUE(Served(server.endpoint(false))) << "over TCP";
  EXPECT_TRUE(Served(server.endpoint(true))) << "over UDP";
}

TEST(HartIpServer, AClientThatSendsTheNextMessagesStartWithTheLastOnesEndIsServed) {
  ip::ServerOptions o;
  // A 1000 ms read timeout, against about 2 s of sending in all.
  o.read_timeout = milliseconds(1000);
  RunningServer server(o, EchoDevice);
  RawPeer peer(server.port());
  ASSERT_TRUE(peer.Initiate(60000));
  const auto message = [](std::uint16_t sequence) {
    return ip::EncodeMessage({1, ip::kRequest, ip::kTokenPassingPdu, 0, sequence, 0}, Command0());
  };
  // head is a message's first four bytes and rest is everything after them; each send below
  // finishes one message and begins the next.
  const auto head = [](const Bytes& m) { return Bytes(m.begin(), m.begin() + 4); };
  const auto rest = [](const Bytes& m) { return Bytes(m.begin() + 4, m.end()); };
  // Begins message 2 so the loop can finish it.
  ASSERT_TRUE(peer.Send(head(message(2))));
  // Each message is whole 0.2 s after its first bytes; together they take
  // twice the read timeout.
  for (std::uint16_t sequence = 2; sequence < 12; ++sequence) {
    std::this_thread::sleep_for(milliseconds(200));
    Bytes chunk = rest(message(sequence));
    const Bytes next = head(message(static_cast<std::uint16_t>(sequence + 1)));
    chunk.insert(chunk.end(), next.begin(), next.end());
    ASSERT_TRUE(peer.Send(chunk)) << "message " << sequence;
    const auto m = peer.Receive();
    ASSERT_TRUE(m) << "message " << sequence << " got no answer";
    // Each answer must carry the sequence of the message just completed.
    EXPECT_EQ(m->first.sequence, sequence);
  }
  // No drop shows that the read timer restarts with each message rather than running across the
  // whole connection.
  EXPECT_EQ(server->counters().connections_dropped, 0u);
}

}  // namespace
