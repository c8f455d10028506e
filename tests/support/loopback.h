#pragma once
// Loopback TCP for the tests and fuzz targets that play a client or a
// server to ddhost's own: connect, listen, send whole, and read back a whole
// HART-IP message or everything until the peer closes. Every wait has a
// limit, so that a peer that hangs shows up as a failure, never as a stuck run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace loopback {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

enum class OnClose {
  Finish,  // the ordinary close
  // A reset: a client that opens thousands of connections a minute would
  // otherwise use up the loopback's ports in TIME_WAIT.
  Reset,
};

inline sockaddr_in Address(std::uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

// A connection to 127.0.0.1:port (no delay on small writes); -1 when refused.
inline int Connect(std::uint16_t port, OnClose on_close = OnClose::Finish) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_in addr = Address(port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (on_close == OnClose::Reset) {
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  }
  return fd;
}

// A socket listening on 127.0.0.1 at any free port, which `port` receives; -1 when none.
inline int Listen(std::uint16_t& port, int backlog) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr = Address(0);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

inline bool SendAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// One whole HART-IP message (as long as its header's byte count says) that
// arrives before `until`; empty when the peer closed, the time ran out,
// `stop` was set, or the byte count is shorter than a header.
inline Bytes ReadHartIpMessage(int fd, Clock::time_point until, const std::atomic<bool>* stop = nullptr) {
  constexpr std::size_t kHeader = 8;
  Bytes msg;
  std::size_t want = kHeader;
  while (msg.size() < want) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0 || (stop && *stop)) return {};
    // A short wait at a time, so that `stop` is seen soon.
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
    if (ready <= 0) continue;
    std::uint8_t buf[4096];
    const ssize_t n = ::recv(fd, buf, std::min(sizeof buf, want - msg.size()), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    msg.insert(msg.end(), buf, buf + n);
    if (msg.size() == kHeader) {
      want = static_cast<std::size_t>(msg[6]) << 8 | msg[7];
      if (want < kHeader) return {};
    }
  }
  return msg;
}

// Everything the peer sends until it closes, or until it stays silent for `quiet_ms`.
inline Bytes DrainUntilClosed(int fd, int quiet_ms) {
  Bytes got;
  std::uint8_t buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, quiet_ms) <= 0) break;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.insert(got.end(), buf, buf + n);
  }
  return got;
}

}  // namespace loopback
