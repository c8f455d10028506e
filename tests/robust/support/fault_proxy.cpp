#include "tests/robust/support/fault_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace robust {
namespace {

constexpr std::size_t kHeader = 8;
constexpr std::uint8_t kTokenPassingPdu = 3;
constexpr std::uint8_t kResponse = 1;

int Connect(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

bool SendAll(int fd, const std::vector<std::uint8_t>& b) {
  std::size_t sent = 0;
  while (sent < b.size()) {
    const ssize_t n = ::send(fd, b.data() + sent, b.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// One whole HART-IP message from fd; false when the peer closed or went quiet
// for longer than any exchange takes.
bool ReadMessage(int fd, std::vector<std::uint8_t>& msg, const std::atomic<bool>& stop) {
  msg.clear();
  std::size_t want = kHeader;
  while (msg.size() < want) {
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, 100);
    if (stop) return false;
    if (r == 0) continue;
    if (r < 0 && errno == EINTR) continue;
    std::uint8_t buf[4096];
    const ssize_t n = ::recv(fd, buf, std::min(sizeof buf, want - msg.size()), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    msg.insert(msg.end(), buf, buf + n);
    if (msg.size() == kHeader) {
      want = static_cast<std::size_t>(msg[6]) << 8 | msg[7];
      if (want < kHeader) return false;
    }
  }
  return true;
}

// Replaces the reply's response code by an error the device could give and
// drops its data, fixing byte counts and the check byte.
void ReplaceResponseCode(std::vector<std::uint8_t>& msg, std::uint8_t code) {
  if (msg.size() < kHeader + 4) return;
  std::vector<std::uint8_t> frame(msg.begin() + kHeader, msg.end());
  const std::uint8_t delimiter = frame[0];
  const std::size_t address = (delimiter & 0x80) ? 5 : 1;
  const std::size_t expansion = (delimiter >> 5) & 0x03;
  const std::size_t count_at = 1 + address + expansion + 1;
  if (frame.size() < count_at + 1 + 2 + 1) return;
  frame.resize(count_at + 1 + 2);
  frame[count_at] = 2;
  frame[count_at + 1] = code;
  std::uint8_t check = 0;
  for (auto b : frame) check ^= b;
  frame.push_back(check);
  msg.resize(kHeader);
  msg.insert(msg.end(), frame.begin(), frame.end());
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
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 64) != 0) {
    throw std::runtime_error("fault proxy cannot listen");
  }
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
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
  if (d != Damage::None) ++injected_[d];
  return d;
}

void FaultProxy::Accept() {
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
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
  const int server = Connect(upstream_);
  std::vector<std::uint8_t> msg;
  while (server >= 0 && ReadMessage(client, msg, stop_)) {
    if (!SendAll(server, msg)) break;
    const bool pdu = msg[2] == kTokenPassingPdu;
    if (!ReadMessage(server, msg, stop_)) break;
    Damage d = Damage::None;
    if (pdu && msg[1] == kResponse) {
      ++replies_;
      d = Choose();
    }
    if (d == Damage::Drop) break;
    if (d == Damage::NoAnswer) continue;
    if (d == Damage::CheckByte && msg.size() > kHeader) msg.back() ^= 0x5A;
    if (d == Damage::ErrorCode) {
      static constexpr std::uint8_t kCodes[] = {5, 6, 7, 16, 32, 64};
      ReplaceResponseCode(msg, kCodes[static_cast<std::size_t>(msg[5]) % std::size(kCodes)]);
    }
    if (!SendAll(client, msg)) break;
  }
  if (server >= 0) ::close(server);
  ::close(client);
}

}  // namespace robust
