#pragma once
// How frames reach a device: one request out, one reply (or nothing) back.
#include <stdexcept>
#include <string>

#include "hart/frame.h"

namespace hart {

// The connection itself failed (refused, reset, closed); distinct from a
// device that simply does not answer.
class TransportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // Sends one request frame (preambles included) and returns the reply
  // frame; empty when no answer came in time. Throws TransportError.
  virtual Bytes Exchange(ByteSpan request) = 0;
  // Preambles a reply must carry to be taken (HART-IP carries none).
  virtual std::size_t MinReplyPreambles() const { return 2; }
  // Where the frames go, for messages ("the simulated Quendal", "hartip://...").
  virtual std::string Describe() const = 0;
};

}  // namespace hart
