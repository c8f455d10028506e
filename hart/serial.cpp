#include "hart/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace hart::serial {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Waits up to `wait` for a byte; nullopt on silence. Throws TransportError.
std::optional<std::uint8_t> ReadByte(int fd, milliseconds wait) {
  pollfd p{fd, POLLIN, 0};
  const int r = ::poll(&p, 1, static_cast<int>(std::max<long long>(wait.count(), 0)));
  if (r < 0 && errno == EINTR) return std::nullopt;
  if (r < 0) throw TransportError(std::string("serial line: ") + std::strerror(errno));
  if (r == 0) return std::nullopt;
  std::uint8_t b;
  const ssize_t n = ::read(fd, &b, 1);
  if (n == 1) return b;
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return std::nullopt;
  // A pseudo-terminal whose other side is gone reads as an error: idle.
  if (p.revents & (POLLHUP | POLLERR)) std::this_thread::sleep_for(milliseconds(20));
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ParseUrl(const std::string& url) {
  static const std::string kScheme = "serial:";
  if (url.rfind(kScheme, 0) != 0 || url.size() == kScheme.size()) return std::nullopt;
  return url.substr(kScheme.size());
}

int OpenLine(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw TransportError("cannot open the serial line " + path + ": " + std::strerror(errno));
  termios t{};
  if (::tcgetattr(fd, &t) != 0) {
    ::close(fd);
    throw TransportError(path + " is no serial line");
  }
  ::cfmakeraw(&t);
  ::cfsetispeed(&t, B1200);
  ::cfsetospeed(&t, B1200);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | PARENB | PARODD | CLOCAL | CREAD;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &t);
  ::tcflush(fd, TCIOFLUSH);
  SetCarrier(fd, false);
  return fd;
}

void SetCarrier(int fd, bool on) {
  int bits = TIOCM_RTS;
  ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits);  // fails quietly without modem control
}

void SendFrame(int fd, ByteSpan bytes) {
  SetCarrier(fd, true);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 50);
      continue;
    }
    if (n < 0) {
      SetCarrier(fd, false);
      throw TransportError(std::string("cannot write to the serial line: ") + std::strerror(errno));
    }
    sent += static_cast<std::size_t>(n);
  }
  ::tcdrain(fd);
  SetCarrier(fd, false);
}

void FrameReader::Reset() {
  preambles_ = 0;
  frame_.clear();
  complete_ = false;
}

bool FrameReader::Feed(std::uint8_t byte) {
  if (complete_) Reset();
  if (frame_.empty()) {
    if (byte == 0xFF) {
      ++preambles_;
      return false;
    }
    // A delimiter needs its preambles; anything else is noise.
    const std::uint8_t type = byte & 0x07;
    if (preambles_ < min_preambles_ || (type != 1 && type != 2 && type != 6)) {
      preambles_ = 0;
      return false;
    }
    lead_ = std::min<std::size_t>(preambles_, 20);
    frame_.assign(lead_, 0xFF);
  }
  frame_.push_back(byte);
  const ByteSpan body = ByteSpan(frame_).subspan(lead_);
  const std::uint8_t d = body[0];
  const std::size_t head = 1 + ((d & 0x80) ? 5 : 1) + ((d >> 5) & 0x03) + 2;
  if (body.size() < head) return false;
  const std::size_t total = head + body[head - 1] + 1;
  if (body.size() < total) return false;
  complete_ = true;
  preambles_ = 0;
  return true;
}

Master::Master(std::string path, TransportOptions options)
    : path_(std::move(path)), options_(options), fd_(OpenLine(path_)) {}

Master::~Master() {
  if (fd_ >= 0) ::close(fd_);
}

Bytes Master::Exchange(ByteSpan request) {
  return Transact(request, options_.retries, options_.timeout.value_or(kMasterTimeout));
}

Bytes Master::Poll(ByteSpan request, milliseconds timeout) { return Transact(request, 0, timeout); }

Bytes Master::Transact(ByteSpan request, int retries, milliseconds timeout) {
  for (int attempt = 0; attempt <= retries; ++attempt) {
    Bytes reply = Try(request, timeout);
    if (!reply.empty()) return reply;
  }
  return {};
}

Bytes Master::Try(ByteSpan request, milliseconds timeout) {
  // The line must have been quiet for the gap; then anything still arriving
  // (a late answer to an earlier try) is stale.
  const auto ready = quiet_since_ + kFrameGap;
  if (Clock::now() < ready) std::this_thread::sleep_for(ready - Clock::now());
  ::tcflush(fd_, TCIFLUSH);
  SendFrame(fd_, request);
  FrameReader reader;
  const auto deadline = Clock::now() + timeout;
  const auto last_character = deadline + kMaxFrameTime;
  Bytes reply;
  for (;;) {
    // Before the reply starts the response time-out runs; inside a frame the
    // gap between characters, and no frame is waited for past the time the
    // longest one takes after the time-out.
    const auto now = Clock::now();
    if (now >= last_character || (!reader.busy() && now >= deadline)) break;
    const Clock::duration left =
        reader.busy() ? std::min<Clock::duration>(kCharacterGap, last_character - now) : deadline - now;
    auto b = ReadByte(fd_, std::chrono::ceil<milliseconds>(left));
    if (!b) {
      if (reader.busy()) reader.Reset();  // a frame that stalled: noise
      continue;
    }
    if (reader.Feed(*b)) {
      const Bytes& f = reader.frame();
      std::size_t i = 0;
      while (i < f.size() && f[i] == 0xFF) ++i;
      // Another master's request on a shared line is not our answer.
      if ((f[i] & 0x07) == 6) {
        reply = f;
        break;
      }
    }
  }
  quiet_since_ = Clock::now();
  return reply;
}

Slave::Slave(std::string path, Device device) : fd_(OpenLine(path)), device_(std::move(device)) {}

Slave::Slave(int fd, Device device) : fd_(fd), owned_(false), device_(std::move(device)) {}

Slave::~Slave() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

void Slave::Run(const std::atomic<bool>& stop) {
  FrameReader reader;
  while (!stop) {
    auto b = ReadByte(fd_, reader.busy() ? kCharacterGap : milliseconds(100));
    if (!b) {
      reader.Reset();
      continue;
    }
    if (!reader.Feed(*b)) continue;
    const Bytes request = reader.frame();
    std::size_t i = 0;
    while (i < request.size() && request[i] == 0xFF) ++i;
    if ((request[i] & 0x07) != 2) continue;  // only a master's request is answered
    const Bytes reply = device_(request);
    if (reply.empty()) continue;
    try {
      SendFrame(fd_, reply);
    } catch (const TransportError&) {
      // The master went away; keep listening.
    }
  }
}

}  // namespace hart::serial
