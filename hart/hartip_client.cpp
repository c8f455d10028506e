// The HART-IP client: every wait runs the client's own io_context up to a
// deadline, so no peer can hold a request longer than its time.
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <asio.hpp>
#include <asio/ssl.hpp>

#include "hart/data.h"
#include "hart/hartip.h"
#include "hart/psk.h"

namespace hart::ip {
namespace {

using asio::ip::tcp;
using asio::ip::udp;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kDefaultTimeout{1000};
// A session needs time for at least one round trip between two keep-alives:
// a server that grants a shorter inactivity close timer is refused.
constexpr milliseconds kMinGranted{100};
// Keep-alives go out at half the timer, but no more often than every 50 ms
// (so that the keeper cannot crowd out requests) and at least every 30 s.
constexpr milliseconds kMinKeepAlivePeriod = kMinGranted / 2;
constexpr milliseconds kMaxKeepAlivePeriod{30000};

// The peer closed or reset the connection: a session may be opened afresh.
struct PeerClosed {};

ByteSpan WithoutPreambles(ByteSpan frame) {
  std::size_t i = 0;
  while (i < frame.size() && frame[i] == 0xFF) ++i;
  return frame.subspan(i);
}

std::string Seconds(milliseconds ms) {
  const double s = static_cast<double>(ms.count()) / 1000.0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g s", s);
  return buf;
}

struct Message {
  Header header;
  Bytes body;
};

}  // namespace

struct Client::Impl {
  Endpoint endpoint;
  ClientOptions options;
  milliseconds timeout;
  std::string url;

  asio::io_context io;
  std::shared_ptr<const tls::PreSharedKey> key;
  std::unique_ptr<asio::ssl::context> tls_context;
  std::unique_ptr<tcp::socket> plain;
  std::unique_ptr<asio::ssl::stream<tcp::socket>> secure;
  std::unique_ptr<udp::socket> datagrams;
  Bytes inbox;
  std::array<std::uint8_t, 65536> chunk{};
  // The receive time-out set on the socket in the clear (0: none yet).
  std::chrono::microseconds receive_limit{0};

  std::uint16_t sequence = 0;
  bool session = false;
  int sessions_opened = 0;
  milliseconds granted{0};
  Clock::time_point last_activity = Clock::now();
  Clock::time_point last_keep_alive{};
  // What the last answer passed over looked like, for the message when no
  // answer of our own comes ("a HART-IP version 9 message").
  std::string passed_over;

  std::mutex mutex;
  std::condition_variable wake;
  std::thread keeper;
  bool stopping = false;

  std::uint8_t version() const { return key ? kSecureVersion : kVersion; }
  bool connected() const { return plain || secure || datagrams; }
  tcp::socket::lowest_layer_type* stream_socket() {
    if (plain) return &plain->lowest_layer();
    if (secure) return &secure->lowest_layer();
    return nullptr;
  }

  // Runs the loop until done or the deadline; cancels what is pending then.
  bool RunUntil(const bool& done, Clock::time_point deadline) {
    io.restart();
    while (!done && io.run_one_until(deadline) > 0) {
    }
    if (done) return true;
    asio::error_code ignored;
    if (auto* s = stream_socket()) s->cancel(ignored);
    if (datagrams) datagrams->cancel(ignored);
    io.restart();
    io.run();  // the cancelled operation ends; its result is not taken
    return false;
  }

  void Connect(Clock::time_point deadline);
  void Drop();
  bool WaitFor(short events, Clock::time_point deadline);
  int NativeHandle();
  // Bytes into chunk from the socket in the clear, or nullopt at the deadline.
  std::optional<std::size_t> ReceiveSome(Clock::time_point deadline);
  void Send(const Bytes& message, Clock::time_point deadline);
  // A whole message from the stream's bytes received so far.
  std::optional<Message> TakeMessage();
  // The next whole message, or nullopt at the deadline. Throws PeerClosed.
  std::optional<Message> Receive(Clock::time_point deadline);
  // The answer to this request (matching sequence, version and message id),
  // or nullopt at the deadline.
  std::optional<Message> Roundtrip(std::uint8_t id, ByteSpan body, Clock::time_point deadline);
  std::optional<Message> Roundtrip(std::uint8_t id, ByteSpan body, milliseconds wait) {
    return Roundtrip(id, body, Clock::now() + wait);
  }
  // Half the shorter of the timers asked for and granted, within the bounds above.
  milliseconds KeepAlivePeriod() const {
    return std::clamp(std::min(granted, options.inactivity) / 2, kMinKeepAlivePeriod, kMaxKeepAlivePeriod);
  }
  void OpenSession();
  void CloseSession();
  void KeepAlive();
  Bytes Exchange(ByteSpan request, int retries, milliseconds wait);
};

void Client::Impl::Connect(Clock::time_point deadline) {
  inbox.clear();
  receive_limit = std::chrono::microseconds(0);
  bool done = false;
  asio::error_code error;
  if (endpoint.udp) {
    udp::resolver resolver(io);
    udp::resolver::results_type found;
    resolver.async_resolve(endpoint.host, std::to_string(endpoint.port),
                           [&](const asio::error_code& ec, udp::resolver::results_type r) {
                             error = ec;
                             found = std::move(r);
                             done = true;
                           });
    if (!RunUntil(done, deadline)) throw TransportError("cannot resolve " + endpoint.host + " in time");
    if (error || found.empty()) throw TransportError("cannot resolve " + endpoint.host);
    auto s = std::make_unique<udp::socket>(io);
    s->connect(*found.begin(), error);
    if (error) throw TransportError("cannot reach " + url + ": " + error.message());
    datagrams = std::move(s);
    return;
  }
  tcp::resolver resolver(io);
  tcp::resolver::results_type found;
  resolver.async_resolve(endpoint.host, std::to_string(endpoint.port),
                         [&](const asio::error_code& ec, tcp::resolver::results_type r) {
                           error = ec;
                           found = std::move(r);
                           done = true;
                         });
  if (!RunUntil(done, deadline)) throw TransportError("cannot resolve " + endpoint.host + " in time");
  if (error) throw TransportError("cannot resolve " + endpoint.host + ": " + error.message());
  auto socket = std::make_unique<tcp::socket>(io);
  done = false;
  asio::async_connect(*socket, found, [&](const asio::error_code& ec, const tcp::endpoint&) {
    error = ec;
    done = true;
  });
  io.restart();
  while (!done && io.run_one_until(deadline) > 0) {
  }
  if (!done) {
    asio::error_code ignored;
    socket->close(ignored);
    io.restart();
    io.run();
    throw TransportError("cannot connect to " + url + " within " + Seconds(options.link.connect_timeout));
  }
  if (error) throw TransportError("cannot connect to " + url + ": " + error.message());
  socket->set_option(tcp::no_delay(true), error);
  if (!key) {
    // Driven directly from here on: sends never block, receives wait
    // within the socket's receive time-out (see ReceiveSome).
    socket->non_blocking(false, error);
    if (error) throw TransportError("cannot set up the connection to " + url + ": " + error.message());
    plain = std::move(socket);
    return;
  }
  secure = std::make_unique<asio::ssl::stream<tcp::socket>>(std::move(*socket), *tls_context);
  done = false;
  secure->async_handshake(asio::ssl::stream_base::client, [&](const asio::error_code& ec) {
    error = ec;
    done = true;
  });
  if (!RunUntil(done, deadline)) {
    secure.reset();
    throw TransportError(url + " did not answer the secure handshake within " +
                         Seconds(options.link.connect_timeout) + " (is it a HART-IP server that takes secure sessions?)");
  }
  if (error) {
    secure.reset();
    // TLS alerts and failed checks of the handshake come from the TLS layer;
    // anything else is the connection itself going away.
    if (error.category() == asio::error::get_ssl_category()) {
      throw TransportError(url + " did not accept the secure session (is the key the server's?)");
    }
    throw TransportError(url + " closed the connection during the secure handshake (is the key the server's?)");
  }
}

void Client::Impl::Drop() {
  asio::error_code ignored;
  if (auto* s = stream_socket()) {
    s->shutdown(tcp::socket::shutdown_both, ignored);
    s->close(ignored);
  }
  if (datagrams) datagrams->close(ignored);
  plain.reset();
  secure.reset();
  datagrams.reset();
  inbox.clear();
  session = false;
}

// In the clear the socket is driven directly: sends never block (a full
// send buffer is waited out with poll), receives block within the time
// left. TLS goes through asio's stream.
bool Client::Impl::WaitFor(short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left < 0) return false;
    pollfd p{NativeHandle(), events, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left) + 1);
    if (r > 0) return true;
    if (r == 0 || errno != EINTR) return false;
  }
}

int Client::Impl::NativeHandle() { return plain ? plain->native_handle() : datagrams->native_handle(); }

void Client::Impl::Send(const Bytes& message, Clock::time_point deadline) {
  if (!secure) {
    std::size_t sent = 0;
    while (sent < message.size()) {
      const ssize_t n = ::send(NativeHandle(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n >= 0) {
        sent += static_cast<std::size_t>(n);
        continue;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (!WaitFor(POLLOUT, deadline)) throw TransportError(url + " does not take the request in time");
        continue;
      }
      if (datagrams && errno == ECONNREFUSED) break;  // nothing listens yet: the request is lost
      throw PeerClosed{};
    }
    last_activity = Clock::now();
    return;
  }
  bool done = false;
  asio::error_code error;
  asio::async_write(*secure, asio::buffer(message), [&](const asio::error_code& ec, std::size_t) {
    error = ec;
    done = true;
  });
  if (!RunUntil(done, deadline)) throw TransportError(url + " does not take the request in time");
  if (error) throw PeerClosed{};
  last_activity = Clock::now();
}

std::optional<Message> Client::Impl::TakeMessage() {
  if (datagrams || inbox.size() < kHeaderSize) return std::nullopt;
  const auto decoded = DecodeHeader(inbox);
  if (!decoded.header || decoded.header->byte_count > kMaxMessage) {
    Drop();
    throw TransportError(url + " sent something that is no HART-IP message");
  }
  if (inbox.size() < decoded.header->byte_count) return std::nullopt;
  Message m{*decoded.header, Bytes(inbox.begin() + kHeaderSize, inbox.begin() + decoded.header->byte_count)};
  inbox.erase(inbox.begin(), inbox.begin() + decoded.header->byte_count);
  return m;
}

// A receive that blocks, bounded by the socket's receive time-out: one
// system call per message instead of a poll and a receive. The time-out is
// set again only when it is more than a little off the time left, so a run
// of exchanges with one timeout sets it once; a wait ends at most that
// little after its deadline.
std::optional<std::size_t> Client::Impl::ReceiveSome(Clock::time_point deadline) {
  using std::chrono::microseconds;
  constexpr microseconds kSlack{2000};
  for (;;) {
    const auto left = std::chrono::ceil<microseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    if (receive_limit.count() == 0 || left + kSlack < receive_limit || receive_limit + kSlack < left) {
      timeval limit{static_cast<time_t>(left.count() / 1000000), static_cast<suseconds_t>(left.count() % 1000000)};
      if (::setsockopt(NativeHandle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) throw PeerClosed{};
      receive_limit = left;
    }
    const ssize_t n = ::recv(NativeHandle(), chunk.data(), chunk.size(), 0);
    if (n > 0 || (n == 0 && datagrams)) return static_cast<std::size_t>(n);
    if (n == 0) throw PeerClosed{};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
    if (datagrams && errno == ECONNREFUSED) continue;  // nothing listens yet
    throw PeerClosed{};
  }
}

std::optional<Message> Client::Impl::Receive(Clock::time_point deadline) {
  for (;;) {
    if (!secure) {
      if (auto m = TakeMessage()) return m;
      const auto n = ReceiveSome(deadline);
      if (!n) return std::nullopt;
      if (datagrams) {
        const ByteSpan d(chunk.data(), *n);
        const auto decoded = DecodeHeader(d);
        if (!decoded.header || decoded.header->byte_count != d.size()) continue;  // not a message: skip
        return Message{*decoded.header, Bytes(d.begin() + kHeaderSize, d.end())};
      }
      inbox.insert(inbox.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(*n));
      continue;
    }
    // TLS: through asio's stream.
    if (auto m = TakeMessage()) return m;
    bool done = false;
    asio::error_code error;
    // Bytes of a stream are kept even when they arrive as the wait ends.
    secure->async_read_some(asio::buffer(chunk), [&](const asio::error_code& ec, std::size_t n) {
      error = ec;
      done = true;
      if (!ec) inbox.insert(inbox.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    });
    if (!RunUntil(done, deadline)) {
      // A TLS stream whose read was cancelled cannot be trusted any more.
      Drop();
      return std::nullopt;
    }
    if (error) throw PeerClosed{};
  }
}

std::optional<Message> Client::Impl::Roundtrip(std::uint8_t id, ByteSpan body, Clock::time_point deadline) {
  const std::uint16_t seq = ++sequence;
  passed_over.clear();
  Send(EncodeMessage({version(), kRequest, id, 0, seq, 0}, body), deadline);
  for (;;) {
    auto m = Receive(deadline);
    if (!m) return std::nullopt;
    const Header& h = m->header;
    // Publish messages and late answers to earlier requests are not ours.
    if (h.type == kPublish || h.sequence != seq) continue;
    if (h.type != kResponse && h.type != kNak && h.type != kError) continue;
    // An answer in another version or to another kind of request is no
    // answer to this one, whatever its sequence number. A server that does
    // not speak our version says so in its own.
    const bool other_version = h.version != version() &&
                               !(id == kSessionInitiate && h.status == kStatusVersionNotSupported);
    if (other_version || h.id != id) {
      passed_over = other_version ? "a HART-IP version " + std::to_string(h.version) + " message"
                                  : "a " + MessageName(h.type, h.id);
      continue;
    }
    last_activity = Clock::now();
    return m;
  }
}

// Connection and session open within the connect timeout together.
void Client::Impl::OpenSession() {
  const auto deadline = Clock::now() + options.link.connect_timeout;
  if (!connected()) Connect(deadline);
  Bytes body{kPrimaryMasterType};
  PutUnsigned(static_cast<std::uint64_t>(options.inactivity.count()), 4, body);
  std::optional<Message> m;
  try {
    m = Roundtrip(kSessionInitiate, body, deadline);
  } catch (const PeerClosed&) {
    Drop();
    throw TransportError(url + " closed the connection at the session request" +
                         (key ? std::string() : " (does it take secure sessions only?)"));
  }
  if (!m) {
    Drop();
    throw TransportError(url + " did not answer the session request within " + Seconds(options.link.connect_timeout) +
                         (passed_over.empty() ? std::string() : " (it sent " + passed_over + ")"));
  }
  const std::uint8_t status = m->header.status;
  if (m->header.type != kResponse || (status != kStatusSuccess && status != kStatusSetToNearest)) {
    Drop();
    std::string why = "status " + std::to_string(status);
    if (status == kStatusVersionNotSupported) why = "it does not speak HART-IP version " + std::to_string(version());
    if (status == kStatusAllSessionsInUse) why = "all its sessions are in use";
    throw TransportError(url + " refused the session: " + why);
  }
  granted = options.inactivity;
  if (m->body.size() >= 5) granted = milliseconds(GetUnsigned(ByteSpan(m->body).subspan(1, 4)));
  session = true;
  if (granted < kMinGranted) {
    const auto asked = granted;
    CloseSession();
    throw TransportError(url + " granted an inactivity close timer of " + std::to_string(asked.count()) +
                         " ms, too short to keep a session (at least " + std::to_string(kMinGranted.count()) +
                         " ms)");
  }
  ++sessions_opened;
  wake.notify_all();
}

void Client::Impl::CloseSession() {
  if (session) {
    try {
      Roundtrip(kSessionClose, {}, timeout);
    } catch (...) {
      // Closing anyway.
    }
  }
  Drop();
}

void Client::Impl::KeepAlive() {
  try {
    auto m = Roundtrip(kKeepAlive, {}, timeout);
    if (!m || m->header.type != kResponse) Drop();
  } catch (...) {
    Drop();
  }
}

Client::Client(Endpoint endpoint, ClientOptions options) : impl_(std::make_unique<Impl>()) {
  Impl& c = *impl_;
  c.endpoint = std::move(endpoint);
  c.options = std::move(options);
  c.timeout = c.options.link.timeout.value_or(kDefaultTimeout);
  c.url = Url(c.endpoint);
  if (!c.options.psk_file.empty()) {
    if (c.endpoint.udp) throw TransportError("secure sessions run over TCP only; use hartip:// with a key file");
    c.key = tls::LoadKeyFile(c.options.psk_file);
    c.tls_context = tls::ClientContext(*c.key);
  }
  // Keeps an idle session alive: a keep-alive at half the inactivity timer.
  // The period since the last keep-alive counts too, whatever its answer
  // did to the time of the last activity: every turn of the loop waits, so
  // the mutex is free for the requests in between.
  c.keeper = std::thread([&c] {
    std::unique_lock lock(c.mutex);
    while (!c.stopping) {
      if (!c.session) {
        c.wake.wait(lock);
        continue;
      }
      const auto due = std::max(c.last_activity, c.last_keep_alive) + c.KeepAlivePeriod();
      if (Clock::now() < due) {
        c.wake.wait_until(lock, due);
        continue;
      }
      c.KeepAlive();
      c.last_keep_alive = Clock::now();
    }
  });
}

Client::~Client() {
  Close();
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->wake.notify_all();
  impl_->keeper.join();
}

std::string Client::Describe() const { return impl_->url; }

int Client::sessions_opened() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->sessions_opened;
}

void Client::Close() {
  std::lock_guard lock(impl_->mutex);
  impl_->CloseSession();
}

Bytes Client::Exchange(ByteSpan request) { return impl_->Exchange(request, impl_->options.link.retries, impl_->timeout); }

Bytes Client::Poll(ByteSpan request, std::chrono::milliseconds timeout) { return impl_->Exchange(request, 0, timeout); }

Bytes Client::Impl::Exchange(ByteSpan request, int retries, milliseconds wait) {
  std::lock_guard lock(mutex);
  Impl& c = *this;
  const ByteSpan pdu = WithoutPreambles(request);
  bool reopened = false;
  for (int attempt = 0; attempt <= retries;) {
    if (!c.session) c.OpenSession();
    try {
      auto m = c.Roundtrip(kTokenPassingPdu, pdu, wait);
      ++attempt;
      if (!m) continue;  // no answer in time: try again
      if (m->header.type == kResponse) return m->body;
      // The server lost our session (closed for inactivity): open a new one.
      c.Drop();
      if (reopened) {
        throw TransportError(c.url + " refused the request (" + MessageName(m->header.type, m->header.id) +
                             ", status " + std::to_string(m->header.status) + ")");
      }
      reopened = true;
    } catch (const PeerClosed&) {
      // The server closed the connection since the last exchange: once, a
      // fresh session takes the request again.
      c.Drop();
      if (reopened) throw TransportError(c.url + " closed the connection");
      reopened = true;
    }
  }
  return {};
}

}  // namespace hart::ip
