#pragma once
// HART token-passing frames as a master and a slave exchange them:
//
//   preambles (0xFF ...) | delimiter | address (1 or 5) | [expansion] |
//   command | byte count | data | check byte (XOR from delimiter to data)
//
// The delimiter tells the frame type (bits 0-2: 1 burst, 2 master to slave,
// 6 slave to master), the physical layer (bits 3-4), the number of expansion
// bytes (bits 5-6) and the address form (bit 7: 0 polling address, 1 unique
// address). A reply's data starts with two status bytes: the response code
// (or, with bit 7 set, a communication error summary) and the device status.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hart {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

enum class FrameType : std::uint8_t { Burst = 1, MasterToSlave = 2, SlaveToMaster = 6 };

// Bit 7 of the first address byte: the primary master; bit 6: burst mode.
inline constexpr std::uint8_t kPrimaryMaster = 0x80;
inline constexpr std::uint8_t kBurstMode = 0x40;

struct Address {
  bool unique = false;             // long frame: 5 bytes; short frame: 1 byte
  std::array<std::uint8_t, 5> bytes{};

  // Short frame: the polling address in bits 0-5 of the one address byte.
  static Address Polling(std::uint8_t polling_address, bool primary_master = true);
  // Long frame: manufacturer (or expanded device type) in bits 0-5 of byte 0,
  // device type in byte 1, the 24-bit device id in bytes 2-4.
  static Address Unique(std::uint8_t manufacturer_bits, std::uint8_t device_type,
                        std::uint32_t device_id, bool primary_master = true);

  std::size_t size() const { return unique ? 5 : 1; }
  // The same device, whatever the master and burst bits say.
  bool SameDevice(const Address& other) const;
};

struct Frame {
  FrameType type = FrameType::MasterToSlave;
  Address address;
  std::uint8_t command = 0;
  Bytes data;                 // the whole data field; replies: the two status bytes first
  std::uint8_t preambles = 5;
  std::uint8_t physical_layer = 0;  // delimiter bits 3-4
  Bytes expansion;                  // expansion bytes (0 to 3)

  bool is_reply() const { return type != FrameType::MasterToSlave; }
  // Reply accessors (valid when data holds the two status bytes).
  std::uint8_t response_code() const { return data.size() > 0 ? data[0] : 0; }
  std::uint8_t device_status() const { return data.size() > 1 ? data[1] : 0; }
  ByteSpan payload() const;  // a reply's data after the status bytes
};

std::uint8_t Delimiter(const Frame& frame);
std::uint8_t CheckByte(ByteSpan bytes);

// Builds the bytes of a frame; throws std::invalid_argument when the data
// field does not fit the one-byte count.
Bytes EncodeFrame(const Frame& frame);

// A master's request and a slave's reply, as convenient shorthands.
Frame Request(const Address& address, std::uint8_t command, Bytes data, std::uint8_t preambles = 5);
Frame Reply(const Address& address, std::uint8_t command, std::uint8_t response_code,
            std::uint8_t device_status, ByteSpan payload, std::uint8_t preambles = 5);

// Everything that makes a frame malformed; each has its own text.
enum class FrameError {
  None,
  Empty,
  NoPreamble,
  TooFewPreambles,
  EndsInPreamble,
  BadDelimiter,
  TruncatedAddress,
  TruncatedHeader,
  TruncatedData,
  MissingCheckByte,
  BadCheckByte,
  TrailingBytes,
  MissingStatusBytes,
};

struct DecodeOptions {
  // Wired HART: a receiver needs at least two preambles. HART-IP carries
  // the frame without them.
  std::size_t min_preambles = 2;
};

struct DecodeResult {
  FrameError error = FrameError::None;
  std::string message;  // what is wrong, with the offending numbers
  // The frame as parsed; also present with BadCheckByte, so that a slave can
  // answer a damaged frame addressed to it with a communication error.
  std::optional<Frame> frame;
  bool ok() const { return error == FrameError::None; }
};

// Pure over the byte span: never reads outside it, never throws.
DecodeResult DecodeFrame(ByteSpan bytes, const DecodeOptions& options = {});

const char* FrameErrorName(FrameError error);

// Communication error summary bits of a reply's first status byte (bit 7 set).
inline constexpr std::uint8_t kCommError = 0x80;
inline constexpr std::uint8_t kVerticalParityError = 0x40;
inline constexpr std::uint8_t kOverrunError = 0x20;
inline constexpr std::uint8_t kFramingError = 0x10;
inline constexpr std::uint8_t kLongitudinalParityError = 0x08;
inline constexpr std::uint8_t kBufferOverflow = 0x02;
// Words for a communication error summary byte ("framing error, ...").
std::string CommErrorText(std::uint8_t summary);

std::string Hex(ByteSpan bytes);

}  // namespace hart
