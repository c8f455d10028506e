#pragma once
// Test support for HART-IP: a server on a free port running on its own
// thread, a device that answers every request at once, and a raw TCP peer
// that can misbehave in the ways real networks do.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "hart/data.h"
#include "hart/hartip.h"

namespace hartip_test {

using hart::Bytes;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
namespace ip = hart::ip;

// Answers every request frame with a reply that echoes its data.
inline Bytes EchoDevice(hart::ByteSpan frame) {
  auto d = hart::DecodeFrame(frame);
  if (!d.ok() || d.frame->is_reply()) return {};
  return hart::EncodeFrame(hart::Reply(d.frame->address, d.frame->command, 0, 0, d.frame->data));
}

class RunningServer {
 public:
  RunningServer(ip::ServerOptions options, ip::Server::Device device)
      : server_(std::make_unique<ip::Server>(std::move(options), std::move(device))) {
    thread_ = std::thread([this] { server_->Run(stop_); });
  }
  ~RunningServer() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  ip::Server& operator*() { return *server_; }
  ip::Server* operator->() { return server_.get(); }
  std::uint16_t port() const { return server_->port(); }
  ip::Endpoint endpoint(bool udp = false) const { return {"127.0.0.1", server_->port(), udp}; }

 private:
  std::unique_ptr<ip::Server> server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A plain TCP connection the test drives byte by byte.
class RawPeer {
 public:
  explicit RawPeer(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawPeer() { ::close(fd_); }
  bool connected() const { return connected_; }
  bool Send(const Bytes& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // The next whole message, or nullopt when none came in time or the server closed.
  std::optional<std::pair<ip::Header, Bytes>> Receive(milliseconds wait = milliseconds(2000)) {
    Bytes head;
    if (!ReadExactly(ip::kHeaderSize, head, wait)) return std::nullopt;
    auto h = ip::DecodeHeader(head);
    if (!h.header) return std::nullopt;
    Bytes body;
    if (!ReadExactly(h.header->byte_count - ip::kHeaderSize, body, wait)) return std::nullopt;
    return std::make_pair(*h.header, body);
  }
  // True when the server closes the connection within the time.
  bool ClosedWithin(milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    char buf[512];
    while (Clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
      if (::poll(&p, 1, static_cast<int>(std::max<long long>(left, 1))) <= 0) continue;
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return true;
    }
    return false;
  }
  // Opens a session with this inactivity close timer.
  bool Initiate(std::uint32_t inactivity_ms, std::uint16_t sequence = 1) {
    Bytes body{ip::kPrimaryMasterType};
    hart::PutUnsigned(inactivity_ms, 4, body);
    if (!Send(ip::EncodeMessage({1, ip::kRequest, ip::kSessionInitiate, 0, sequence, 0}, body))) return false;
    auto m = Receive();
    return m && m->first.type == ip::kResponse && m->first.status == ip::kStatusSuccess;
  }

 private:
  bool ReadExactly(std::size_t n, Bytes& out, milliseconds wait) {
    out.resize(n);
    std::size_t got = 0;
    const auto deadline = Clock::now() + wait;
    while (got < n) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      const ssize_t r = ::recv(fd_, out.data() + got, n - got, 0);
      if (r <= 0) return false;
      got += static_cast<std::size_t>(r);
    }
    return true;
  }
  int fd_ = -1;
  bool connected_ = false;
};

// A command-0 request to polling address 0, as a master frames it.
inline Bytes Command0() { return hart::EncodeFrame(hart::Request(hart::Address::Polling(0), 0, {})); }

}  // namespace hartip_test
