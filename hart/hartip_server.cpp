#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hart/hartip.h"

namespace hart::ip {
namespace {

constexpr int kPollMs = 100;
// A frame a gateway forwards to a wired device gets the usual preambles.
constexpr std::size_t kForwardPreambles = 5;

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, kPollMs) > 0;
}

// Reads exactly n bytes; false when the peer went away or stop was asked.
bool ReadExactly(int fd, std::size_t n, Bytes& out, const std::atomic<bool>& stop) {
  out.resize(n);
  std::size_t got = 0;
  while (got < n) {
    if (stop) return false;
    if (!Readable(fd)) continue;
    ssize_t r = ::recv(fd, out.data() + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

bool SendAll(int fd, const Bytes& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

Bytes Respond(const Header& request, std::uint8_t type, ByteSpan body) {
  return EncodeMessage({kVersion, type, request.id, kStatusSuccess, request.sequence, 0}, body);
}

}  // namespace

Server::Server(std::uint16_t port, Device device, bool any_address) : device_(std::move(device)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listen_fd_ < 0) throw TransportError(std::string("socket: ") + std::strerror(errno));
  int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(any_address ? INADDR_ANY : INADDR_LOOPBACK);
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 4) != 0) {
    const std::string why = std::strerror(errno);
    ::close(listen_fd_);
    throw TransportError("cannot listen on port " + std::to_string(port) + ": " + why);
  }
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
}

Server::~Server() {
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

void Server::Run(const std::atomic<bool>& stop) {
  while (!stop) {
    if (!Readable(listen_fd_)) continue;
    int client = ::accept(listen_fd_, nullptr, nullptr);
    if (client < 0) continue;
    Serve(client, stop);
    ::close(client);
  }
}

void Server::Serve(int client, const std::atomic<bool>& stop) {
  bool session = false;
  for (;;) {
    Bytes head;
    if (!ReadExactly(client, kHeaderSize, head, stop)) return;
    auto decoded = DecodeHeader(head);
    if (!decoded.header) return;  // not HART-IP: drop the connection
    const Header h = *decoded.header;
    Bytes body;
    if (!ReadExactly(client, h.byte_count - kHeaderSize, body, stop)) return;
    if (h.type != kRequest) continue;
    Bytes answer;
    switch (h.id) {
      case kSessionInitiate:
        session = true;
        answer = Respond(h, kResponse, body);
        break;
      case kKeepAlive:
        answer = Respond(h, kResponse, {});
        break;
      case kSessionClose:
        SendAll(client, Respond(h, kResponse, {}));
        return;
      case kTokenPassingPdu: {
        if (!session) {
          answer = Respond(h, kNak, {});
          break;
        }
        Bytes frame(kForwardPreambles, 0xFF);
        frame.insert(frame.end(), body.begin(), body.end());
        Bytes reply = device_(frame);
        if (reply.empty()) continue;  // the device did not answer: neither do we
        std::size_t i = 0;
        while (i < reply.size() && reply[i] == 0xFF) ++i;
        answer = Respond(h, kResponse, ByteSpan(reply).subspan(i));
        break;
      }
      default:
        answer = Respond(h, kNak, {});
        break;
    }
    if (!SendAll(client, answer)) return;
  }
}

}  // namespace hart::ip
