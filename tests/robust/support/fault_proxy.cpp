/*
 * Relays HART-IP messages between clients on its own loopback port and an upstream server, and
 * damages some token-passing replies by chance. The constructor listens and starts an acceptor
 * thread. Each accepted client gets a detached relay thread with its own upstream connection,
 * which passes one request on and brings one reply back at a time. Choose picks each damage under
 * the mutex from the seeded generator and the current odds. The stop flag ends the acceptor and
 * cuts message waits short, and the destructor waits for every relay to finish.
 */
#include "tests/robust/support/fault_proxy.h"

#include <poll.h>

#include <chrono>
#include <stdexcept>

#include "tests/support/loopback.h"

namespace robust {
namespace {

constexpr std::size_t kHeader = 8;
constexpr std::uint8_t kTokenPassingPdu = 3;
constexpr std::uint8_t kResponse = 1;

// The next whole message from fd; empty when the peer closed or the proxy stops.
loopback::Bytes ReadMessage(int fd, const std::atomic<bool>& stop) {
  return loopback::ReadHartIpMessage(fd, loopback::Clock::time_point::max(), &stop);
}

// Replaces the reply's response code by an error the device could give and
// drops its data, fixing byte counts and the check byte.
void ReplaceResponseCode(std::vector<std::uint8_t>& msg, std::uint8_t code) {
  if (msg.size() < kHeader + 4) return;
  std::vector<std::uint8_t> frame(msg.begin() + kHeader, msg.end());
  const std::uint8_t delimiter = frame[0];
  // The top bit of the delimiter selects a 5-byte address, otherwise 1 byte; bits 5 and 6 give the
  // number of expansion bytes.
  const std::size_t address = (delimiter & 0x80) ? 5 : 1;
  const std::size_t expansion = (delimiter >> 5) & 0x03;
  // Delimiter, address, expansion bytes and command byte come before the byte count, so a short
  // frame with no expansion has it at 1+1+0+1 = 3.
  const std::size_t count_at = 1 + address + expansion + 1;
  // The frame needs room for the byte count, two status bytes and a check byte, or it is left as
  // it was.
  if (frame.size() < count_at + 1 + 2 + 1) return;
  // Keeps the frame up to the two status bytes and drops any data; the device status byte stays as
  // the device sent it.
  frame.resize(count_at + 1 + 2);
  frame[count_at] = 2;
  frame[count_at + 1] = code;
  // The check byte is the XOR of every frame byte from the delimiter on.
  std::uint8_t check = 0;
  for (auto b : frame) check ^= b;
  frame.push_back(check);
  msg.resize(kHeader);
  msg.insert(msg.end(), frame.begin(), frame.end());
  // Header bytes 6 and 7 hold the whole message length, big-endian: a short frame cut at count_at
  // 3 is 7 bytes, so 8 + 7 = 15 gives 0 and 15.
  msg[6] = static_cast<std::uint8_t>(msg.size() >> 8);
  msg[7] = static_cast<std::uint8_t>(msg.size());
}

}  // namespace

const char* DamageName(Damage d) {
  switch (d) {
    case Damage::None: return "none";
    case Damage::NoAnswer: return "no answer";
    case Damage::CheckByte: return "damaged check byte";
    case Damage::ErrorCode: return "error response code";
    case Damage::Drop: return "dropped connection";
  }
  return "?";
}

FaultProxy::FaultProxy(std::uint16_t upstream_port, std::uint32_t seed)
    : upstream_(upstream_port), rng_(seed) {
  listen_fd_ = loopback::Listen(port_, 64);
  if (listen_fd_ < 0) throw std::runtime_error("fault proxy cannot listen");
  acceptor_ = std::thread([this] { Accept(); });
}

FaultProxy::~FaultProxy() {
  stop_ = true;
  acceptor_.join();
  while (active_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::close(listen_fd_);
}

void FaultProxy::SetOdds(FaultOdds odds) {
  std::lock_guard lock(m_);
  odds_ = odds;
}

std::map<Damage, int> FaultProxy::Injected() const {
  std::lock_guard lock(m_);
  return injected_;
}

int FaultProxy::TotalInjected() const {
  int n = 0;
  for (const auto& [k, v] : Injected()) n += v;
  return n;
}

Damage FaultProxy::Choose() {
  std::lock_guard lock(m_);
  // The odds are consecutive bands in 0..999: with no_answer 10 and check_byte 20, rolls 0-9
  // swallow the reply, 10-29 damage the check byte, and the rest pass.
  const int roll = static_cast<int>(rng_() % 1000);
  Damage d = Damage::None;
  int edge = odds_.no_answer;
  if (roll < edge) {
    d = Damage::NoAnswer;
  } else if (roll < (edge += odds_.check_byte)) {
    d = Damage::CheckByte;
  } else if (roll < (edge += odds_.error_code)) {
    d = Damage::ErrorCode;
  } else if (roll < (edge += odds_.drop)) {
    d = Damage::Drop;
  }
  // Only damage is counted, so Injected never has an entry for None.
  if (d != Damage::None) ++injected_[d];
  return d;
}

void FaultProxy::Accept() {
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    // The 100 ms poll lets the loop see stop_ soon after the destructor sets it.
    if (::poll(&p, 1, 100) <= 0) continue;
    const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Counted before the thread starts, so the destructor cannot find zero while a relay is still
    // being launched.
    ++active_;
    std::thread([this, client] {
      Relay(client);
      --active_;
    }).detach();
  }
}

// One client's connection: request by request, each relayed upstream and
// its answer (or its damage) relayed back.
void FaultProxy::Relay(int client) {
  const int server = loopback::Connect(upstream_);
  loopback::Bytes msg;
  // An unreachable upstream closes the client at once; the loop also ends when the client closes
  // or stop_ is set.
  while (server >= 0 && !(msg = ReadMessage(client, stop_)).empty()) {
    if (!loopback::SendAll(server, msg)) break;
    // Read before msg is reused for the reply.
    const bool pdu = msg[2] == kTokenPassingPdu;
    if ((msg = ReadMessage(server, stop_)).empty()) break;
    Damage d = Damage::None;
    // Only replies to token-passing requests are counted or damaged; all other traffic passes
    // unchanged.
    if (pdu && msg[1] == kResponse) {
      ++replies_;
      d = Choose();
    }
    if (d == Damage::Drop) break;
    // The reply is swallowed but the connection stays, and the next request is read.
    if (d == Damage::NoAnswer) continue;
    // Flips the last byte, the check byte; a header-only message is left alone.
    if (d == Damage::CheckByte && msg.size() > kHeader) msg.back() ^= 0x5A;
    if (d == Damage::ErrorCode) {
      static constexpr std::uint8_t kCodes[] = {5, 6, 7, 16, 32, 64};
      // Header byte 5 of the reply picks the code, so the same header byte always yields the same
      // code.
      ReplaceResponseCode(msg, kCodes[static_cast<std::size_t>(msg[5]) % std::size(kCodes)]);
    }
    if (!loopback::SendAll(client, msg)) break;
  }
  if (server >= 0) ::close(server);
  ::close(client);
}

}  // namespace robust
