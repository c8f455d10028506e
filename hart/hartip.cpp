#include "hart/hartip.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hart/data.h"

namespace hart::ip {
namespace {

constexpr std::uint32_t kInactivityCloseMs = 60000;

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// Waits until fd is readable; false on timeout.
bool WaitReadable(int fd, std::chrono::milliseconds timeout) {
  pollfd p{fd, POLLIN, 0};
  int r;
  do {
    r = ::poll(&p, 1, static_cast<int>(timeout.count()));
  } while (r < 0 && errno == EINTR);
  if (r < 0) throw TransportError(Errno("poll"));
  return r > 0;
}

void SendAll(int fd, ByteSpan bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw TransportError(Errno("send"));
    sent += static_cast<std::size_t>(n);
  }
}

// Reads exactly n bytes; false on timeout before the first byte or in between.
bool ReadExactly(int fd, std::size_t n, Bytes& out, std::chrono::milliseconds timeout) {
  out.resize(n);
  std::size_t got = 0;
  while (got < n) {
    if (!WaitReadable(fd, timeout)) return false;
    ssize_t r = ::recv(fd, out.data() + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) throw TransportError(Errno("recv"));
    if (r == 0) throw TransportError("the HART-IP server closed the connection");
    got += static_cast<std::size_t>(r);
  }
  return true;
}

Bytes StripPreambles(ByteSpan frame) {
  std::size_t i = 0;
  while (i < frame.size() && frame[i] == 0xFF) ++i;
  return Bytes(frame.begin() + static_cast<std::ptrdiff_t>(i), frame.end());
}

}  // namespace

Bytes EncodeMessage(Header header, ByteSpan body) {
  Bytes out;
  out.reserve(kHeaderSize + body.size());
  header.byte_count = static_cast<std::uint16_t>(kHeaderSize + body.size());
  out.push_back(header.version);
  out.push_back(header.type);
  out.push_back(header.id);
  out.push_back(header.status);
  PutUnsigned(header.sequence, 2, out);
  PutUnsigned(header.byte_count, 2, out);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

HeaderResult DecodeHeader(ByteSpan bytes) {
  HeaderResult r;
  if (bytes.size() < kHeaderSize) {
    r.error = "HART-IP header needs 8 bytes, got " + std::to_string(bytes.size());
    return r;
  }
  Header h;
  h.version = bytes[0];
  h.type = bytes[1];
  h.id = bytes[2];
  h.status = bytes[3];
  h.sequence = static_cast<std::uint16_t>(GetUnsigned(bytes.subspan(4, 2)));
  h.byte_count = static_cast<std::uint16_t>(GetUnsigned(bytes.subspan(6, 2)));
  if (h.version < 1) {
    r.error = "HART-IP version " + std::to_string(h.version) + " is unknown";
  } else if (h.byte_count < kHeaderSize) {
    r.error = "HART-IP byte count " + std::to_string(h.byte_count) + " is shorter than the header";
  } else {
    r.header = h;
  }
  return r;
}

std::optional<Endpoint> ParseUrl(const std::string& url) {
  static const std::string kScheme = "hartip://";
  if (url.rfind(kScheme, 0) != 0) return std::nullopt;
  std::string rest = url.substr(kScheme.size());
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  Endpoint e;
  const auto colon = rest.rfind(':');
  if (colon != std::string::npos) {
    const std::string port = rest.substr(colon + 1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    const long p = std::stol(port);
    if (p < 1 || p > 65535) return std::nullopt;
    e.port = static_cast<std::uint16_t>(p);
    rest.resize(colon);
  }
  if (rest.size() > 2 && rest.front() == '[' && rest.back() == ']') rest = rest.substr(1, rest.size() - 2);
  if (rest.empty()) return std::nullopt;
  e.host = rest;
  return e;
}

Client::Client(Endpoint endpoint, std::chrono::milliseconds timeout)
    : endpoint_(std::move(endpoint)), timeout_(timeout) {}

Client::~Client() { Close(); }

std::string Client::Describe() const {
  return "hartip://" + endpoint_.host + ":" + std::to_string(endpoint_.port);
}

void Client::Open() {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(endpoint_.port);
  if (int rc = ::getaddrinfo(endpoint_.host.c_str(), port.c_str(), &hints, &found); rc != 0) {
    throw TransportError("cannot resolve " + endpoint_.host + ": " + ::gai_strerror(rc));
  }
  std::string last_error = "no address";
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      fd_ = fd;
      break;
    }
    last_error = std::strerror(errno);
    ::close(fd);
  }
  ::freeaddrinfo(found);
  if (fd_ < 0) throw TransportError("cannot connect to " + Describe() + ": " + last_error);

  Bytes body{kPrimaryMasterType};
  PutUnsigned(kInactivityCloseMs, 4, body);
  bool timed_out = false;
  Roundtrip(kSessionInitiate, body, timed_out);
  if (timed_out) {
    Close();
    throw TransportError(Describe() + " did not answer the session request");
  }
}

void Client::Close() {
  if (fd_ < 0) return;
  try {
    SendAll(fd_, EncodeMessage({kVersion, kRequest, kSessionClose, 0, ++sequence_, 0}, {}));
  } catch (const TransportError&) {
    // Closing anyway.
  }
  ::close(fd_);
  fd_ = -1;
}

Bytes Client::Roundtrip(std::uint8_t id, ByteSpan body, bool& timed_out) {
  const std::uint16_t sequence = ++sequence_;
  SendAll(fd_, EncodeMessage({kVersion, kRequest, id, 0, sequence, 0}, body));
  for (;;) {
    Bytes head;
    if (!ReadExactly(fd_, kHeaderSize, head, timeout_)) {
      timed_out = true;
      return {};
    }
    auto decoded = DecodeHeader(head);
    if (!decoded.header) throw TransportError(decoded.error);
    const Header h = *decoded.header;
    Bytes rest;
    if (!ReadExactly(fd_, h.byte_count - kHeaderSize, rest, timeout_)) {
      throw TransportError("HART-IP message ends early");
    }
    // A late answer to an earlier request, or a publish message: not ours.
    if (h.sequence != sequence || h.type == kPublish) continue;
    if (h.type == kNak || h.type == kError) {
      throw TransportError(Describe() + " refused the request (HART-IP message type " +
                           std::to_string(h.type) + ", status " + std::to_string(h.status) + ")");
    }
    if (h.id != id) throw TransportError("HART-IP reply answers another message id");
    if (id == kSessionInitiate && h.status != kStatusSuccess) {
      throw TransportError(Describe() + " refused the session (status " + std::to_string(h.status) + ")");
    }
    return rest;
  }
}

Bytes Client::Exchange(ByteSpan request) {
  if (fd_ < 0) Open();
  bool timed_out = false;
  try {
    Bytes pdu = StripPreambles(request);
    Bytes reply = Roundtrip(kTokenPassingPdu, pdu, timed_out);
    return timed_out ? Bytes{} : reply;
  } catch (const TransportError&) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
}

}  // namespace hart::ip
