// The HART-IP server: one io_context on one thread, a connection object per
// TCP client, a session per UDP peer, timers re-armed as messages arrive.
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>

#include <asio.hpp>
#include <asio/ssl.hpp>

#include "hart/data.h"
#include "hart/hartip.h"
#include "hart/psk.h"

namespace hart::ip {
namespace {

using asio::ip::tcp;
using asio::ip::udp;
using std::chrono::milliseconds;

// A frame a gateway forwards to a wired device gets the usual preambles.
constexpr std::size_t kForwardPreambles = 5;
// The inactivity close timer a session may ask for. A longer one is granted
// as the longest: a peer that goes away without closing holds its session
// no longer than that.
constexpr milliseconds kMinInactivity{100};
constexpr milliseconds kMaxInactivity{std::chrono::minutes(5)};
constexpr std::size_t kSessionInitiateBody = 5;

ByteSpan WithoutPreambles(ByteSpan frame) {
  std::size_t i = 0;
  while (i < frame.size() && frame[i] == 0xFF) ++i;
  return frame.subspan(i);
}

Bytes Answer(const Header& request, std::uint8_t version, std::uint8_t type, std::uint8_t status,
             ByteSpan body) {
  return EncodeMessage({version, type, request.id, status, request.sequence, 0}, body);
}

}  // namespace

// One session's state, whatever carries it.
struct SessionState {
  bool open = false;
  milliseconds inactivity{0};
  bool close_after_answer = false;
  // Where its messages come from and when the last one came: a session may
  // be ended to make room for a new one (see MakeRoom).
  asio::ip::address source;
  std::chrono::steady_clock::time_point last_heard;
  std::function<void()> end;  // ends it, as its carrier does (none: it cannot be ended so)
};

struct Server::Impl {
  ServerOptions options;
  Device device;
  // The open sessions. Made before the io_context, so that a connection the
  // context ends last can still take itself out.
  std::set<SessionState*> open_sessions;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  udp::socket udp_socket{io};
  asio::steady_timer accept_pause{io};
  std::shared_ptr<const tls::PreSharedKey> key;
  std::unique_ptr<asio::ssl::context> tls;
  std::uint16_t port = 0;

  std::atomic<std::uint64_t> sessions_opened{0}, closed_by_client{0}, timed_out{0}, dropped{0},
      keep_alives{0}, pdus{0}, evicted{0};

  // UDP: sessions by peer.
  struct UdpSession {
    SessionState state;
    std::unique_ptr<asio::steady_timer> idle;
  };
  std::map<udp::endpoint, UdpSession> udp_sessions;
  std::array<std::uint8_t, 65536> datagram{};
  udp::endpoint datagram_from;
  // The frame handed to the device, kept from one PDU to the next.
  Bytes forward;

  std::uint8_t version() const { return tls ? kSecureVersion : kVersion; }

  // The answer to one whole message; empty: none is due.
  Bytes Handle(SessionState& s, const Header& h, ByteSpan body);
  void SessionEnded(SessionState& s) {
    if (s.open) open_sessions.erase(&s);
    s.open = false;
  }
  // Room for one more session from `source`: a source that holds its share
  // gives up its own longest-idle session, and when every session is in use
  // the longest-idle of all goes. A newcomer is never refused for sessions
  // nobody uses; false only when none can be ended.
  bool MakeRoom(const asio::ip::address& source);
  bool EndLongestIdle(const asio::ip::address* source);
  void EndUdpSession(const udp::endpoint& peer);

  void Bind();
  void Accept();
  void ReceiveDatagram();
  void OnDatagram(std::size_t n);
  void ArmUdpIdle(const udp::endpoint& peer);
};

bool Server::Impl::MakeRoom(const asio::ip::address& source) {
  const auto held = std::count_if(open_sessions.begin(), open_sessions.end(),
                                  [&](const SessionState* o) { return o->source == source; });
  if (static_cast<std::size_t>(held) >= options.max_sessions_per_source && !EndLongestIdle(&source)) return false;
  while (open_sessions.size() >= options.max_sessions) {
    if (!EndLongestIdle(nullptr)) return false;
  }
  return true;
}

bool Server::Impl::EndLongestIdle(const asio::ip::address* source) {
  SessionState* idlest = nullptr;
  for (SessionState* o : open_sessions) {
    if (!o->end || (source && o->source != *source)) continue;
    if (!idlest || o->last_heard < idlest->last_heard) idlest = o;
  }
  if (!idlest) return false;
  ++evicted;
  const std::function<void()> end = idlest->end;  // ending it may free the state that holds it
  end();
  return true;
}

void Server::Impl::EndUdpSession(const udp::endpoint& peer) {
  auto it = udp_sessions.find(peer);
  if (it == udp_sessions.end()) return;
  SessionEnded(it->second.state);
  udp_sessions.erase(it);
}

Bytes Server::Impl::Handle(SessionState& s, const Header& h, ByteSpan body) {
  const std::uint8_t v = version();
  s.last_heard = std::chrono::steady_clock::now();
  if (h.type != kRequest) {
    // Answers are never answered (two peers would echo each other for ever);
    // a message type HART-IP does not know gets a NAK.
    const bool known = h.type == kResponse || h.type == kPublish || h.type == kError || h.type == kNak;
    return known ? Bytes{} : Answer(h, v, kNak, kStatusNotImplemented, {});
  }
  if (h.version != v) {
    const std::uint8_t type = h.id == kSessionInitiate ? kResponse : kNak;
    return Answer(h, v, type, kStatusVersionNotSupported, {});
  }
  switch (h.id) {
    case kSessionInitiate: {
      if (s.open) return Answer(h, v, kResponse, kStatusSessionExists, body);
      if (body.size() < kSessionInitiateBody) return Answer(h, v, kResponse, kStatusTooFewDataBytes, {});
      if (body[0] != kPrimaryMasterType && body[0] != kSecondaryMasterType) {
        return Answer(h, v, kResponse, kStatusInvalidSelection, body.first(kSessionInitiateBody));
      }
      if (!MakeRoom(s.source)) {
        s.close_after_answer = true;
        return Answer(h, v, kResponse, kStatusAllSessionsInUse, body.first(kSessionInitiateBody));
      }
      const milliseconds asked{GetUnsigned(body.subspan(1, 4))};
      const milliseconds granted = std::clamp(asked, kMinInactivity, kMaxInactivity);
      s.open = true;
      s.inactivity = granted;
      open_sessions.insert(&s);
      ++sessions_opened;
      Bytes reply{body[0]};
      PutUnsigned(static_cast<std::uint64_t>(granted.count()), 4, reply);
      return Answer(h, v, kResponse, granted == asked ? kStatusSuccess : kStatusSetToNearest, reply);
    }
    case kKeepAlive:
      if (!s.open) return Answer(h, v, kNak, kStatusSuccess, {});
      ++keep_alives;
      return Answer(h, v, kResponse, kStatusSuccess, {});
    case kSessionClose:
      if (s.open) ++closed_by_client;
      SessionEnded(s);
      s.close_after_answer = true;
      return Answer(h, v, kResponse, kStatusSuccess, {});
    case kTokenPassingPdu: {
      if (!s.open) return Answer(h, v, kNak, kStatusSuccess, {});
      ++pdus;
      forward.assign(kForwardPreambles, 0xFF);
      forward.insert(forward.end(), body.begin(), body.end());
      const Bytes reply = device(forward);
      if (reply.empty()) return {};  // the device did not answer: neither do we
      return Answer(h, v, kResponse, kStatusSuccess, WithoutPreambles(reply));
    }
    default:
      return Answer(h, v, kNak, kStatusNotImplemented, {});
  }
}

namespace {

template <class Stream>
tcp::socket::lowest_layer_type& Socket(Stream& s) {
  return s.lowest_layer();
}

// One TCP client. Reads what arrives into a buffer, answers every whole
// message in turn; a message begun must end within the read timeout, and
// the session's inactivity close timer runs between messages. The timers
// are not re-armed per message: the inactivity timer, when it fires, looks
// at the time of the last message and waits out the rest; an answer is
// written at once when the socket takes it whole, and timed only when it
// has to wait.
template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
  static constexpr bool kClear = std::is_same_v<Stream, tcp::socket>;

 public:
  template <class... Args>
  explicit Connection(Server::Impl& server, Args&&... args)
      : server_(server),
        stream_(std::forward<Args>(args)...),
        read_timer_(server.io),
        idle_timer_(server.io),
        write_timer_(server.io) {}

  ~Connection() { server_.SessionEnded(state_); }

  void Start() {
    auto self = this->shared_from_this();
    last_message_ = Clock::now();
    asio::error_code ec;
    state_.source = Socket(stream_).remote_endpoint(ec).address();
    state_.end = [weak = this->weak_from_this()] {
      if (auto connection = weak.lock()) connection->Close();
    };
    if constexpr (kClear) {
      stream_.non_blocking(true, ec);
      if (ec) return Drop();
      ArmIdle();
      Read();
    } else {
      // The handshake is part of the first message's time.
      ArmRead();
      stream_.async_handshake(asio::ssl::stream_base::server, [self](const asio::error_code& ec) {
        if (ec) return self->Drop();
        self->read_timer_.cancel();
        self->last_message_ = Clock::now();
        self->ArmIdle();
        self->Read();
      });
    }
  }

 private:
  using Clock = std::chrono::steady_clock;

  void Read() {
    if (closed_ || reading_) return;
    reading_ = true;
    auto self = this->shared_from_this();
    stream_.async_read_some(asio::buffer(chunk_), [self](const asio::error_code& ec, std::size_t n) {
      self->reading_ = false;
      if (ec) return self->Close();
      self->pending_.insert(self->pending_.end(), self->chunk_.begin(), self->chunk_.begin() + n);
      self->Process();
    });
  }

  void Process() {
    bool completed = false;  // a message ended here: what follows is a new one
    while (!closed_ && !writing_ && pending_.size() >= kHeaderSize) {
      const auto decoded = DecodeHeader(pending_);
      // Not HART-IP, or longer than any message: the stream cannot be
      // followed any further, so the connection goes.
      if (!decoded.header || decoded.header->byte_count > kMaxMessage) return Drop();
      const Header h = *decoded.header;
      if (pending_.size() < h.byte_count) break;
      const milliseconds was = IdleLimit();
      const Bytes answer = server_.Handle(state_, h, ByteSpan(pending_).subspan(kHeaderSize, h.byte_count - kHeaderSize));
      pending_.erase(pending_.begin(), pending_.begin() + h.byte_count);
      completed = true;
      last_message_ = Clock::now();
      // A session opened with a shorter timer than the one running.
      if (IdleLimit() < was) ArmIdle();
      if (!answer.empty()) {
        Write(answer);
      } else if (state_.close_after_answer) {
        return Close();
      }
    }
    if (closed_) return;
    if (pending_.empty()) {
      if (partial_) read_timer_.cancel();
      partial_ = false;
    } else if (!partial_ || completed) {
      // The read timeout runs from each message's first bytes: a client
      // that sends the next message's start with the end of the last one
      // gets the whole time for every message.
      partial_ = true;
      ArmRead();
    }
    if (!writing_) Read();
  }

  void Write(const Bytes& message) {
    std::size_t sent = 0;
    if constexpr (kClear) {
      asio::error_code ec;
      sent = stream_.write_some(asio::buffer(message), ec);
      if (ec == asio::error::would_block || ec == asio::error::try_again) {
        sent = 0;
      } else if (ec) {
        return Close();
      }
      if (sent == message.size()) {
        if (state_.close_after_answer) Close();
        return;
      }
    }
    writing_ = true;
    out_.assign(message.begin() + static_cast<std::ptrdiff_t>(sent), message.end());
    write_timer_.expires_after(server_.options.read_timeout);
    auto self = this->shared_from_this();
    write_timer_.async_wait([self](const asio::error_code& ec) {
      if (!ec) self->Drop();
    });
    asio::async_write(stream_, asio::buffer(out_), [self](const asio::error_code& ec, std::size_t) {
      self->writing_ = false;
      self->write_timer_.cancel();
      if (ec) return self->Close();
      if (self->state_.close_after_answer) return self->Close();
      self->Process();
    });
  }

  void ArmRead() {
    read_timer_.expires_after(server_.options.read_timeout);
    auto self = this->shared_from_this();
    read_timer_.async_wait([self](const asio::error_code& ec) {
      if (!ec) self->Drop();
    });
  }

  milliseconds IdleLimit() const { return state_.open ? state_.inactivity : server_.options.initiate_timeout; }

  void ArmIdle() {
    idle_timer_.expires_at(last_message_ + IdleLimit());
    auto self = this->shared_from_this();
    idle_timer_.async_wait([self](const asio::error_code& ec) {
      if (ec || self->closed_) return;
      // Messages came since the timer was set: wait out the rest.
      if (Clock::now() < self->last_message_ + self->IdleLimit()) return self->ArmIdle();
      if (self->state_.open) ++self->server_.timed_out;
      self->Close();
    });
  }

  void Drop() {
    if (closed_) return;
    ++server_.dropped;
    Close();
  }

  void Close() {
    if (closed_) return;
    closed_ = true;
    server_.SessionEnded(state_);
    read_timer_.cancel();
    idle_timer_.cancel();
    write_timer_.cancel();
    asio::error_code ignored;
    Socket(stream_).shutdown(tcp::socket::shutdown_both, ignored);
    Socket(stream_).close(ignored);
  }

  Server::Impl& server_;
  Stream stream_;
  asio::steady_timer read_timer_, idle_timer_, write_timer_;
  Clock::time_point last_message_;
  std::array<std::uint8_t, 2048> chunk_{};
  Bytes pending_;
  Bytes out_;
  SessionState state_;
  bool closed_ = false, reading_ = false, writing_ = false, partial_ = false;
};

}  // namespace

void Server::Impl::Bind() {
  const auto address = options.any_address ? asio::ip::address(asio::ip::address_v4::any())
                                           : asio::ip::address(asio::ip::address_v4::loopback());
  // With port 0 the TCP port is picked first; UDP takes the same number,
  // and another pair is tried if that one is taken for datagrams.
  for (int attempt = 0; attempt < 20; ++attempt) {
    asio::error_code ec;
    tcp::acceptor a(io);
    a.open(tcp::v4(), ec);
    if (!ec) a.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) a.bind({address, options.port}, ec);
    if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) throw TransportError("cannot listen on port " + std::to_string(options.port) + ": " + ec.message());
    const std::uint16_t found = a.local_endpoint().port();
    if (options.udp) {
      udp::socket u(io);
      u.open(udp::v4(), ec);
      if (!ec) u.bind({address, found}, ec);
      if (ec) {
        if (options.port == 0) continue;
        throw TransportError("cannot receive datagrams on port " + std::to_string(found) + ": " + ec.message());
      }
      u.non_blocking(true, ec);
      udp_socket = std::move(u);
    }
    acceptor = std::move(a);
    port = found;
    return;
  }
  throw TransportError("cannot find a free port for both TCP and UDP");
}

void Server::Impl::Accept() {
  acceptor.async_accept([this](const asio::error_code& ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors or the like: breathe, then take connections again.
      accept_pause.expires_after(milliseconds(100));
      accept_pause.async_wait([this](const asio::error_code& e) {
        if (!e) Accept();
      });
      return;
    }
    asio::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    if (tls) {
      std::make_shared<Connection<asio::ssl::stream<tcp::socket>>>(*this, std::move(socket), *tls)->Start();
    } else {
      std::make_shared<Connection<tcp::socket>>(*this, std::move(socket))->Start();
    }
    Accept();
  });
}

void Server::Impl::ReceiveDatagram() {
  udp_socket.async_receive_from(asio::buffer(datagram), datagram_from,
                                [this](const asio::error_code& ec, std::size_t n) {
                                  if (ec == asio::error::operation_aborted) return;
                                  if (!ec) OnDatagram(n);
                                  ReceiveDatagram();
                                });
}

void Server::Impl::OnDatagram(std::size_t n) {
  const ByteSpan bytes(datagram.data(), n);
  const auto decoded = DecodeHeader(bytes);
  // A datagram is one whole message; anything else is dropped unanswered.
  if (!decoded.header || decoded.header->byte_count != n || n > kMaxMessage) {
    ++dropped;
    return;
  }
  const udp::endpoint peer = datagram_from;
  // A peer without a session gets an entry for this one message, kept only
  // when the message opened one. Entries stay where they are while others
  // come and go, so the open sessions can point at their states.
  auto [it, fresh] = udp_sessions.try_emplace(peer);
  SessionState& state = it->second.state;
  if (fresh) {
    state.source = peer.address();
    state.end = [this, peer] { EndUdpSession(peer); };
  }
  const Bytes answer = Handle(state, *decoded.header, bytes.subspan(kHeaderSize));
  if (!answer.empty()) {
    asio::error_code ignored;
    udp_socket.send_to(asio::buffer(answer), peer, 0, ignored);
  }
  if (!state.open) {
    udp_sessions.erase(it);
    return;
  }
  if (!it->second.idle) it->second.idle = std::make_unique<asio::steady_timer>(io);
  ArmUdpIdle(peer);
}

void Server::Impl::ArmUdpIdle(const udp::endpoint& peer) {
  auto& s = udp_sessions.at(peer);
  s.idle->expires_after(s.state.inactivity);
  s.idle->async_wait([this, peer](const asio::error_code& ec) {
    if (ec) return;
    auto it = udp_sessions.find(peer);
    if (it == udp_sessions.end()) return;
    ++timed_out;
    SessionEnded(it->second.state);
    udp_sessions.erase(it);
  });
}

Server::Server(ServerOptions options, Device device) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->device = std::move(device);
  if (!impl_->options.psk_file.empty()) {
    impl_->key = tls::LoadKeyFile(impl_->options.psk_file);
    impl_->tls = tls::ServerContext(*impl_->key);
    // Version 2 runs inside TLS only; datagrams would go in the clear.
    impl_->options.udp = false;
  }
  impl_->Bind();
}

Server::Server(std::uint16_t port, Device device, bool any_address)
    : Server(ServerOptions{port, any_address}, std::move(device)) {}

Server::~Server() = default;

std::uint16_t Server::port() const { return impl_->port; }
bool Server::secure() const { return impl_->tls != nullptr; }

void Server::Run(const std::atomic<bool>& stop) {
  Impl& s = *impl_;
  s.Accept();
  if (s.options.udp) s.ReceiveDatagram();
  asio::steady_timer watch(s.io);
  std::function<void()> check = [&] {
    if (stop) {
      s.io.stop();
      return;
    }
    watch.expires_after(milliseconds(50));
    watch.async_wait([&](const asio::error_code& ec) {
      if (!ec) check();
    });
  };
  check();
  s.io.run();
  s.io.restart();
}

ServerCounters Server::counters() const {
  const Impl& s = *impl_;
  return {s.sessions_opened, s.closed_by_client, s.timed_out, s.dropped, s.keep_alives, s.pdus, s.evicted};
}

}  // namespace hart::ip
