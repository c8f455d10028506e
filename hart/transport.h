#pragma once
// How frames reach a device: one request out, one reply (or nothing) back.
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "hart/frame.h"

namespace hart {

// The connection itself failed (refused, reset, closed, timed out while
// connecting); distinct from a device that simply does not answer.
class TransportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Timing a master keeps on any line.
struct TransportOptions {
  std::chrono::milliseconds connect_timeout{5000};
  // How long one try waits for its answer; unset: the line's own default
  // (1 s over HART-IP, the master's response time-out on a HART modem).
  std::optional<std::chrono::milliseconds> timeout;
  // Tries after the first one before the exchange gives up on the device.
  int retries = 3;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // Sends one request frame (preambles included) and returns the reply
  // frame; empty when no answer came after the transport's retries.
  // Throws TransportError when the connection failed.
  virtual Bytes Exchange(ByteSpan request) = 0;
  // Preambles a reply must carry to be taken (HART-IP carries none).
  virtual std::size_t MinReplyPreambles() const { return 2; }
  // Where the frames go, for messages ("the simulated Quendal", "hartip://...").
  virtual std::string Describe() const = 0;
  // The same exchange with one try only and this time limit, for polling
  // many addresses of which most stay silent. By default a plain exchange.
  virtual Bytes Poll(ByteSpan request, std::chrono::milliseconds timeout) { return Exchange(request); }
};

}  // namespace hart
