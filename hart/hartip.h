#pragma once
// HART-IP over TCP: every message is an 8-byte header (version, message
// type, message id, status, sequence number, byte count of the whole
// message, big-endian) and a body. A client opens a session (Session
// Initiate: master type and inactivity close timer), then sends token-passing
// PDUs (a HART frame without preambles) and closes the session.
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

inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::uint16_t kDefaultPort = 5094;

enum MessageType : std::uint8_t { kRequest = 0, kResponse = 1, kPublish = 2, kError = 3, kNak = 15 };
enum MessageId : std::uint8_t {
  kSessionInitiate = 0,
  kSessionClose = 1,
  kKeepAlive = 2,
  kTokenPassingPdu = 3,
};
inline constexpr std::uint8_t kStatusSuccess = 0;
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

// Splits "hartip://HOST:PORT" (PORT optional, 5094 by default); nullopt
// when the text is no such address.
struct Endpoint {
  std::string host;
  std::uint16_t port = kDefaultPort;
};
std::optional<Endpoint> ParseUrl(const std::string& url);

// A client session with one HART-IP server. Connects on the first exchange
// and opens the session; a lost connection is opened again on the next one.
class Client final : public Transport {
 public:
  explicit Client(Endpoint endpoint,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
  ~Client() override;
  Bytes Exchange(ByteSpan request) override;
  std::size_t MinReplyPreambles() const override { return 0; }
  std::string Describe() const override;
  void Close();

 private:
  void Open();
  Bytes Roundtrip(std::uint8_t id, ByteSpan body, bool& timed_out);
  Endpoint endpoint_;
  std::chrono::milliseconds timeout_;
  int fd_ = -1;
  std::uint16_t sequence_ = 0;
};

// A HART-IP server in front of one device: answers Session Initiate, Keep
// Alive and Session Close itself and hands each token-passing PDU to the
// device. Serves one client at a time.
class Server {
 public:
  // The device: a request frame in, a reply frame (or nothing) out.
  using Device = std::function<Bytes(ByteSpan frame)>;
  // Binds 127.0.0.1:port (0: any free port) or, with any_address, all interfaces.
  Server(std::uint16_t port, Device device, bool any_address = false);
  ~Server();
  std::uint16_t port() const { return port_; }
  // Serves until stop becomes true (checked several times a second).
  void Run(const std::atomic<bool>& stop);

 private:
  void Serve(int client, const std::atomic<bool>& stop);
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  Device device_;
};

}  // namespace hart::ip
