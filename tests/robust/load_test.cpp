// The HART-IP server of `ddhost serve` under load: 64 clients at once for a
// bounded time, a quarter of them hostile (idle connections, senders that
// trickle a byte at a time, garbage, byte counts far beyond what they send,
// connections opened and dropped at once). Every request of a good client
// is answered within its deadline, the server's memory stays flat, and it
// ends cleanly on SIGTERM.
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/robust/support/robust_support.h"
#include "tests/support/loopback.h"

namespace {

using loopback::Bytes;
using loopback::Clock;
using loopback::Connect;
using loopback::SendAll;

constexpr auto kDeadline = std::chrono::seconds(2);  // one request's answer, on a busy machine

// One HART-IP message back within the time left; empty when none came.
Bytes ReadMessage(int fd, Clock::time_point until) { return loopback::ReadHartIpMessage(fd, until); }

Bytes Message(std::uint8_t id, std::uint16_t sequence, const Bytes& body) {
  const std::size_t n = 8 + body.size();
  Bytes m(n);
  const std::uint8_t header[] = {1, 0, id, 0, static_cast<std::uint8_t>(sequence >> 8), static_cast<std::uint8_t>(sequence),
                                 static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
  std::copy(std::begin(header), std::end(header), m.begin());
  std::copy(body.begin(), body.end(), m.begin() + 8);
  return m;
}

// Command 0 to polling address 0 as a token-passing PDU (no preambles).
Bytes Command0() {
  Bytes f = {0x02, 0x80, 0x00, 0x00};
  std::uint8_t check = 0;
  for (auto b : f) check ^= b;
  f.push_back(check);
  return f;
}

struct Tally {
  std::atomic<int> served{0}, late{0}, unanswered{0}, sessions_refused{0};
  std::mutex m;
  std::vector<long> latencies_us;
};

// A good client: a session, then command 0 again and again, each answer
// awaited within the deadline.
void GoodClient(std::uint16_t port, Clock::time_point end, Tally& t) {
  while (Clock::now() < end) {
    const int fd = Connect(port);
    if (fd < 0) {
      ++t.sessions_refused;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    std::uint16_t seq = 1;
    const Bytes initiate = Message(0, seq, {1, 0x00, 0x00, 0xEA, 0x60});  // primary master, 60 s
    if (!SendAll(fd, initiate) || ReadMessage(fd, Clock::now() + kDeadline).empty()) {
      ++t.sessions_refused;
      ::close(fd);
      continue;
    }
    for (int i = 0; i < 200 && Clock::now() < end; ++i) {
      ++seq;
      const auto start = Clock::now();
      if (!SendAll(fd, Message(3, seq, Command0()))) break;
      const Bytes reply = ReadMessage(fd, start + kDeadline * 5);
      const auto took = Clock::now() - start;
      if (reply.empty() || reply[1] != 1 || reply[5] != static_cast<std::uint8_t>(seq)) {
        ++t.unanswered;
        break;
      }
      ++t.served;
      if (took > kDeadline) ++t.late;
      std::lock_guard lock(t.m);
      t.latencies_us.push_back(std::chrono::duration_cast<std::chrono::microseconds>(took).count());
    }
    ::close(fd);  // a new connection now and then, as hosts do
  }
}

enum class Hostile { Idle, Slow, Garbage, Oversize, ConnectAndDrop };

void HostileClient(Hostile kind, std::uint16_t port, Clock::time_point end, std::uint32_t seed) {
  std::mt19937 rng(seed);
  while (Clock::now() < end) {
    // Dropped with a reset: a client that leaves at once, again and again,
    // without leaving its closed connections waiting on this machine's ports
    // (thousands a second would use them all up, and the good clients could
    // then not connect at all).
    const int fd = Connect(port, kind == Hostile::ConnectAndDrop ? loopback::OnClose::Reset : loopback::OnClose::Finish);
    if (fd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    switch (kind) {
      case Hostile::Idle:
        while (Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        break;
      case Hostile::Slow: {
        const Bytes initiate = Message(0, 1, {1, 0x00, 0x00, 0xEA, 0x60});
        for (std::size_t i = 0; Clock::now() < end; i = (i + 1) % initiate.size()) {
          if (!SendAll(fd, std::span(&initiate[i], 1))) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        break;
      }
      case Hostile::Garbage: {
        Bytes junk(256);
        while (Clock::now() < end) {
          for (auto& b : junk) b = static_cast<std::uint8_t>(rng());
          if (!SendAll(fd, junk)) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        break;
      }
      case Hostile::Oversize: {
        Bytes header = {1, 0, 3, 0, 0, 1, 0xFF, 0xFF};  // says 65535 bytes, sends 8
        SendAll(fd, header);
        while (Clock::now() < end) {
          pollfd p{fd, POLLIN, 0};
          if (::poll(&p, 1, 100) > 0) {
            std::uint8_t buf[256];
            if (::recv(fd, buf, sizeof buf, 0) <= 0) break;  // the server closed it: fine
          }
        }
        break;
      }
      case Hostile::ConnectAndDrop:
        break;
    }
    ::close(fd);
  }
}

TEST(Load, SixtyFourClientsAQuarterHostileAreServedWithinTheirDeadlines) {
  const auto budget = robust::Budget("DDHOST_LOAD_SECONDS", std::chrono::seconds(20), std::chrono::seconds(8));
  robust::TempFolder dir("load");
  robust::Serve serve(dir / "device.json");
  const std::uint16_t port = serve.port();

  Tally tally;
  const auto end = Clock::now() + budget;
  std::vector<std::thread> clients;
  constexpr int kClients = 64;
  constexpr int kHostile = kClients / 4;
  for (int i = 0; i < kHostile; ++i) {
    clients.emplace_back(HostileClient, static_cast<Hostile>(i % 5), port, end, static_cast<std::uint32_t>(i));
  }
  for (int i = kHostile; i < kClients; ++i) clients.emplace_back(GoodClient, port, end, std::ref(tally));

  // The server's resident memory, sampled while it works.
  std::vector<long> rss;
  while (Clock::now() < end) {
    rss.push_back(robust::ResidentKiB(serve.pid()));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  for (auto& c : clients) c.join();

  const auto stop_start = Clock::now();
  EXPECT_EQ(serve.Stop(), 0) << "the server did not end cleanly on SIGTERM";
  const auto stop_took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stop_start);
  EXPECT_LT(stop_took, std::chrono::seconds(5));

  std::sort(tally.latencies_us.begin(), tally.latencies_us.end());
  const auto pct = [&](double p) {
    return tally.latencies_us.empty() ? 0L
                                      : tally.latencies_us[static_cast<std::size_t>(p * (tally.latencies_us.size() - 1))];
  };
  // Memory after the first second against the largest seen later.
  const std::size_t warm = std::min<std::size_t>(rss.size(), 4);
  const long settled = warm < rss.size() ? rss[warm] : 0;
  const long peak = rss.empty() ? 0 : *std::max_element(rss.begin() + static_cast<long>(warm), rss.end());
  std::printf("load: %d clients (%d hostile) for %lld s: %d requests served, %d late (> %lld ms), %d unanswered, "
              "%d sessions refused; latency median %ld us, 99th %ld us, largest %ld us; server memory %ld KiB "
              "-> %ld KiB; ended in %lld ms\n",
              kClients, kHostile, static_cast<long long>(budget.count()), tally.served.load(), tally.late.load(),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(kDeadline).count()),
              tally.unanswered.load(), tally.sessions_refused.load(), pct(0.5), pct(0.99), pct(1.0), settled, peak,
              static_cast<long long>(stop_took.count()));
  EXPECT_GT(tally.served.load(), 0);
  EXPECT_EQ(tally.unanswered.load(), 0);
  EXPECT_EQ(tally.late.load(), 0);
  EXPECT_EQ(tally.sessions_refused.load(), 0);
  // Flat: no growth beyond a few MiB once the clients are all connected.
  // Under the sanitizers freed memory waits in quarantine and the resident
  // set grows by design; leaks are the leak checker's to find there.
  if (!robust::ShortRun()) {
    EXPECT_LT(peak - settled, 8 * 1024) << "the server's memory grew under load";
  }
}

}  // namespace
