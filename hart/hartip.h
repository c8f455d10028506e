#pragma once
// HART-IP: every message is an 8-byte header (version, message type,
// message id, status, sequence number, byte count of the whole message,
// big-endian) and a body. A client opens a session (Session Initiate: master
// type and inactivity close timer), sends token-passing PDUs (a HART frame
// without preambles), keeps the session alive while idle and closes it.
// Version 1 runs in the clear over TCP or UDP; version 2 runs inside TLS with
// a pre-shared key.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hart/frame.h"
#include "hart/transport.h"

namespace hart::ip {

inline constexpr std::uint8_t kVersion = 1;        // in the clear
inline constexpr std::uint8_t kSecureVersion = 2;  // inside TLS
inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::uint16_t kDefaultPort = 5094;
// The largest token-passing PDU: delimiter, 5 address bytes, 3 expansion
// bytes, command, byte count, 255 data bytes, check byte. No message this
// server takes is longer; a byte count above it is refused unread.
inline constexpr std::size_t kMaxPdu = 1 + 5 + 3 + 1 + 1 + 255 + 1;
inline constexpr std::size_t kMaxMessage = kHeaderSize + kMaxPdu;

enum MessageType : std::uint8_t { kRequest = 0, kResponse = 1, kPublish = 2, kError = 3, kNak = 15 };
enum MessageId : std::uint8_t {
  kSessionInitiate = 0,
  kSessionClose = 1,
  kKeepAlive = 2,
  kTokenPassingPdu = 3,
};

// Header status of a response.
inline constexpr std::uint8_t kStatusSuccess = 0;
inline constexpr std::uint8_t kStatusInvalidSelection = 2;   // unknown master type
inline constexpr std::uint8_t kStatusTooFewDataBytes = 5;
inline constexpr std::uint8_t kStatusSetToNearest = 8;       // inactivity timer adjusted
inline constexpr std::uint8_t kStatusVersionNotSupported = 14;
inline constexpr std::uint8_t kStatusAllSessionsInUse = 15;
inline constexpr std::uint8_t kStatusSessionExists = 16;
inline constexpr std::uint8_t kStatusNotImplemented = 64;    // message type or id unknown

inline constexpr std::uint8_t kSecondaryMasterType = 0;
inline constexpr std::uint8_t kPrimaryMasterType = 1;

struct Header {
  std::uint8_t version = kVersion;
  std::uint8_t type = kRequest;
  std::uint8_t id = kTokenPassingPdu;
  std::uint8_t status = 0;
  std::uint16_t sequence = 0;
  std::uint16_t byte_count = kHeaderSize;  // header and body
};

// A whole message; byte_count is filled in.
Bytes EncodeMessage(Header header, ByteSpan body);
// The header of a message; the reason when the bytes are no HART-IP header.
struct HeaderResult {
  std::optional<Header> header;
  std::string error;
};
HeaderResult DecodeHeader(ByteSpan bytes);

// Words for a message type and id, for messages ("Session Initiate").
std::string MessageName(std::uint8_t type, std::uint8_t id);

// "hartip://HOST:PORT" (TCP) or "hartip+udp://HOST:PORT"; PORT optional,
// 5094 by default. nullopt when the text is no such address.
struct Endpoint {
  std::string host;
  std::uint16_t port = kDefaultPort;
  bool udp = false;
};
std::optional<Endpoint> ParseUrl(const std::string& url);
std::string Url(const Endpoint& endpoint);

// What a client and server agree on for one session.
struct ClientOptions {
  TransportOptions link;
  // The inactivity close timer the client asks for; keep-alive messages go
  // out when the session has been idle for half of it.
  std::chrono::milliseconds inactivity{60000};
  // Version 2: TLS with this pre-shared key (see psk.h); empty: version 1.
  std::string psk_file{};
};

// A client session with one HART-IP server. Connects on the first exchange
// and opens the session; a session the server closed is opened afresh on the
// next exchange. Every wait has a deadline: a request that gets no matching
// answer in time is sent again up to the retries, then the exchange returns
// no answer. Publish messages and answers to other sequence numbers are
// skipped but never extend the deadline.
class Client final : public Transport {
 public:
  Client(Endpoint endpoint, ClientOptions options);
  ~Client() override;
  Bytes Exchange(ByteSpan request) override;
  Bytes Poll(ByteSpan request, std::chrono::milliseconds timeout) override;
  std::size_t MinReplyPreambles() const override { return 0; }
  std::string Describe() const override;
  // Sends Session Close, reads its answer (within the request timeout) and
  // closes the connection.
  void Close();
  // Sessions opened so far (a fresh one after the server closed the last).
  int sessions_opened() const;

  struct Impl;  // connection, session and keep-alive (hartip_client.cpp)

 private:
  std::unique_ptr<Impl> impl_;
};

// A HART-IP server in front of one device line: answers Session Initiate,
// Keep Alive and Session Close itself and hands each token-passing PDU to
// the device. Serves any number of sessions at once over TCP and UDP on the
// same port, event-driven on one thread; no client, however it misbehaves,
// delays another.
struct ServerOptions {
  std::uint16_t port = 0;  // 0: any free port (TCP and UDP share the one found)
  bool any_address = false;  // all interfaces instead of 127.0.0.1
  bool udp = true;
  // A header or body must arrive whole within this time once begun.
  std::chrono::milliseconds read_timeout{5000};
  // A connection that opens no session within this time is closed.
  std::chrono::milliseconds initiate_timeout{10000};
  // Sessions at once, and of them from one source address. A session asked
  // for beyond either ends the longest-idle one (of that source, or of all)
  // instead of being refused: a peer that opens sessions and goes away
  // never locks others out.
  std::size_t max_sessions = 1024;
  std::size_t max_sessions_per_source = 256;
  // Version 2 only: TLS with this pre-shared key; plaintext sessions refused.
  std::string psk_file{};
};

// What the server saw, for tests and for the operator.
struct ServerCounters {
  std::uint64_t sessions_opened = 0;
  std::uint64_t sessions_closed_by_client = 0;
  std::uint64_t sessions_timed_out = 0;  // inactivity close timer passed
  std::uint64_t connections_dropped = 0;  // malformed, oversize, read timeout
  std::uint64_t keep_alives = 0;
  std::uint64_t pdus = 0;
  std::uint64_t sessions_evicted = 0;  // ended, longest idle, to make room for a new one
};

class Server {
 public:
  // The device: a request frame in, a reply frame (or nothing) out.
  using Device = std::function<Bytes(ByteSpan frame)>;
  Server(ServerOptions options, Device device);
  // Shorthand kept for callers of the single-port form.
  Server(std::uint16_t port, Device device, bool any_address = false);
  ~Server();
  std::uint16_t port() const;
  bool secure() const;
  // Serves until stop becomes true (checked several times a second).
  void Run(const std::atomic<bool>& stop);
  ServerCounters counters() const;

  struct Impl;  // the event loop and its sessions (hartip_server.cpp)

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace hart::ip
