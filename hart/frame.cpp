/*
 * Builds, serialises and parses HART frames, and puts their errors into words. EncodeFrame lays
 * out 0xFF preambles, then a delimiter packing the frame type, physical layer, expansion count and
 * address kind, then the address, expansion bytes, command, a one-byte count, the data and an XOR
 * check byte. DecodeFrame walks the same layout back and stops at the first problem with a
 * FrameError and a message. Request and Reply fill a Frame for either direction, and Reply places
 * the response code and device status ahead of the payload that payload() returns. CommErrorText
 * and Hex turn status bits and raw bytes into text.
 */
#include "hart/frame.h"

#include <cstdio>
#include <stdexcept>

namespace hart {
namespace {

constexpr std::uint8_t kPreamble = 0xFF;
// This is bit 7 of the delimiter, set when a unique address follows instead of a polling address.
constexpr std::uint8_t kUniqueAddressBit = 0x80;

std::string HexByte(std::uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", b);
  return buf;
}

DecodeResult Fail(FrameError error, std::string message) {
  DecodeResult r;
  r.error = error;
  r.message = std::move(message);
  return r;
}

// Takes the low three delimiter bits; only 1, 2 and 6 are accepted.
bool KnownFrameType(std::uint8_t bits) { return bits == 1 || bits == 2 || bits == 6; }

}  // namespace

// A polling address is one byte: the low six bits of polling_address, with the primary master flag
// ORed in.
Address Address::Polling(std::uint8_t polling_address, bool primary_master) {
  Address a;
  a.unique = false;
  a.bytes[0] = static_cast<std::uint8_t>((polling_address & 0x3F) | (primary_master ? kPrimaryMaster : 0));
  return a;
}

// A unique address is five bytes: six manufacturer bits plus the master flag, then the device
// type, then the low 24 bits of device_id most significant first, so 0x123456 gives 12 34 56.
Address Address::Unique(std::uint8_t manufacturer_bits, std::uint8_t device_type,
                        std::uint32_t device_id, bool primary_master) {
  Address a;
  a.unique = true;
  a.bytes[0] = static_cast<std::uint8_t>((manufacturer_bits & 0x3F) | (primary_master ? kPrimaryMaster : 0));
  a.bytes[1] = device_type;
  a.bytes[2] = static_cast<std::uint8_t>(device_id >> 16);
  a.bytes[3] = static_cast<std::uint8_t>(device_id >> 8);
  a.bytes[4] = static_cast<std::uint8_t>(device_id);
  return a;
}

// Only the low six bits of the first byte take part, and polling addresses compare that byte
// alone.
bool Address::SameDevice(const Address& other) const {
  if (unique != other.unique) return false;
  if ((bytes[0] & 0x3F) != (other.bytes[0] & 0x3F)) return false;
  if (!unique) return true;
  for (std::size_t i = 1; i < 5; ++i) {
    if (bytes[i] != other.bytes[i]) return false;
  }
  return true;
}

// The first two data bytes of a reply are its response code and device status; payload() is what
// follows, and is empty when nothing does.
ByteSpan Frame::payload() const {
  if (data.size() <= 2) return {};
  return ByteSpan(data).subspan(2);
}

// Bits 0-2 hold the frame type, 3-4 the physical layer, 5-6 the expansion count and 7 the unique
// address: type 2 with a unique address, layer 0 and no expansion gives 0x82.
std::uint8_t Delimiter(const Frame& frame) {
  std::uint8_t d = static_cast<std::uint8_t>(frame.type);
  d |= static_cast<std::uint8_t>((frame.physical_layer & 0x03) << 3);
  d |= static_cast<std::uint8_t>((frame.expansion.size() & 0x03) << 5);
  if (frame.address.unique) d |= kUniqueAddressBit;
  return d;
}

// 0x82 and 0x01 give 0x83; appending the result makes the XOR over the whole run zero.
std::uint8_t CheckByte(ByteSpan bytes) {
  std::uint8_t x = 0;
  for (auto b : bytes) x ^= b;
  return x;
}

Bytes EncodeFrame(const Frame& frame) {
  // The count is one byte and the delimiter holds two bits of expansion count, hence the limits
  // 255 and 3.
  if (frame.data.size() > 255) {
    throw std::invalid_argument("HART frame data of " + std::to_string(frame.data.size()) +
                                " bytes exceeds the one-byte count");
  }
  if (frame.expansion.size() > 3) throw std::invalid_argument("more than 3 expansion bytes");
  Bytes out;
  // Preambles, delimiter, address, expansion, command, count, data, check byte.
  out.reserve(frame.preambles + 1 + frame.address.size() + frame.expansion.size() + 2 + frame.data.size() + 1);
  // start marks the delimiter: the preambles stay outside the check byte, which covers the
  // delimiter through the data.
  out.assign(frame.preambles, kPreamble);
  const std::size_t start = out.size();
  out.push_back(Delimiter(frame));
  out.insert(out.end(), frame.address.bytes.begin(), frame.address.bytes.begin() + frame.address.size());
  out.insert(out.end(), frame.expansion.begin(), frame.expansion.end());
  out.push_back(frame.command);
  out.push_back(static_cast<std::uint8_t>(frame.data.size()));
  out.insert(out.end(), frame.data.begin(), frame.data.end());
  out.push_back(CheckByte(ByteSpan(out).subspan(start)));
  return out;
}

Frame Request(const Address& address, std::uint8_t command, Bytes data, std::uint8_t preambles) {
  Frame f;
  f.type = FrameType::MasterToSlave;
  f.address = address;
  f.command = command;
  f.data = std::move(data);
  f.preambles = preambles;
  return f;
}

// data is the payload plus 2 bytes, so EncodeFrame throws for a payload over 253 bytes.
Frame Reply(const Address& address, std::uint8_t command, std::uint8_t response_code,
            std::uint8_t device_status, ByteSpan payload, std::uint8_t preambles) {
  Frame f;
  f.type = FrameType::SlaveToMaster;
  f.address = address;
  f.command = command;
  f.data.reserve(payload.size() + 2);
  f.data.push_back(response_code);
  f.data.push_back(device_status);
  f.data.insert(f.data.end(), payload.begin(), payload.end());
  f.preambles = preambles;
  return f;
}

// Tests follow the frame's order and the first failure ends decoding, so a frame that is both
// truncated and badly checked reports the truncation.
DecodeResult DecodeFrame(ByteSpan bytes, const DecodeOptions& options) {
  if (bytes.empty()) return Fail(FrameError::Empty, "empty frame");
  std::size_t pos = 0;
  while (pos < bytes.size() && bytes[pos] == kPreamble) ++pos;
  const std::size_t preambles = pos;
  if (pos == bytes.size()) {
    return Fail(FrameError::EndsInPreamble,
                "frame ends inside the preamble (" + std::to_string(preambles) + " bytes of 0xFF)");
  }
  // No preamble at all gets its own error naming the first byte; a short run is TooFewPreambles.
  if (preambles == 0 && options.min_preambles > 0) {
    return Fail(FrameError::NoPreamble, "no preamble: the frame starts with " + HexByte(bytes[0]));
  }
  if (preambles < options.min_preambles) {
    return Fail(FrameError::TooFewPreambles, "only " + std::to_string(preambles) +
                                                 " preamble bytes, at least " +
                                                 std::to_string(options.min_preambles) + " needed");
  }
  const std::size_t start = pos;
  const std::uint8_t delimiter = bytes[pos++];
  if (!KnownFrameType(delimiter & 0x07)) {
    return Fail(FrameError::BadDelimiter,
                "delimiter " + HexByte(delimiter) + " names no HART frame type (1, 2 or 6)");
  }
  Frame f;
  f.type = static_cast<FrameType>(delimiter & 0x07);
  f.physical_layer = static_cast<std::uint8_t>((delimiter >> 3) & 0x03);
  // The count is clamped to fit the one-byte field; a longer run still decodes.
  f.preambles = static_cast<std::uint8_t>(preambles > 255 ? 255 : preambles);
  f.address.unique = (delimiter & kUniqueAddressBit) != 0;
  const std::size_t address_size = f.address.size();
  const std::size_t expansion_size = (delimiter >> 5) & 0x03;
  // Address and expansion bytes must both be present before either is read.
  if (bytes.size() - pos < address_size + expansion_size) {
    return Fail(FrameError::TruncatedAddress,
                "frame ends inside the " + std::to_string(address_size) + "-byte address");
  }
  for (std::size_t i = 0; i < address_size; ++i) f.address.bytes[i] = bytes[pos++];
  f.expansion.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                     bytes.begin() + static_cast<std::ptrdiff_t>(pos + expansion_size));
  pos += expansion_size;
  if (bytes.size() - pos < 2) {
    return Fail(FrameError::TruncatedHeader, "frame ends before its command and byte count");
  }
  f.command = bytes[pos++];
  const std::size_t count = bytes[pos++];
  const std::size_t available = bytes.size() - pos;
  if (available < count) {
    return Fail(FrameError::TruncatedData, "byte count says " + std::to_string(count) +
                                               " data bytes, only " + std::to_string(available) +
                                               " present");
  }
  f.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                bytes.begin() + static_cast<std::ptrdiff_t>(pos + count));
  pos += count;
  // Exactly one byte must remain after the data: none is MissingCheckByte, and more than one is
  // TrailingBytes.
  if (pos == bytes.size()) {
    return Fail(FrameError::MissingCheckByte, "frame ends before the check byte");
  }
  const std::uint8_t expected = CheckByte(bytes.subspan(start, pos - start));
  const std::uint8_t got = bytes[pos++];
  // Trailing bytes are reported before the check byte is compared.
  if (pos != bytes.size()) {
    return Fail(FrameError::TrailingBytes,
                std::to_string(bytes.size() - pos) + " bytes follow the check byte");
  }
  // The decoded frame is returned with the error so a caller can still inspect what arrived.
  if (got != expected) {
    DecodeResult r = Fail(FrameError::BadCheckByte, "check byte " + HexByte(got) +
                                                        " does not match the computed " +
                                                        HexByte(expected));
    r.frame = std::move(f);
    return r;
  }
  // Only replies need the two status bytes, and only frames with a good check byte get this far.
  if (f.is_reply() && f.data.size() < 2) {
    return Fail(FrameError::MissingStatusBytes,
                "reply carries " + std::to_string(f.data.size()) +
                    " data bytes, fewer than its two status bytes");
  }
  DecodeResult r;
  r.frame = std::move(f);
  return r;
}

const char* FrameErrorName(FrameError error) {
  switch (error) {
    case FrameError::None: return "none";
    case FrameError::Empty: return "empty";
    case FrameError::NoPreamble: return "no preamble";
    case FrameError::TooFewPreambles: return "too few preambles";
    case FrameError::EndsInPreamble: return "ends in preamble";
    case FrameError::BadDelimiter: return "bad delimiter";
    case FrameError::TruncatedAddress: return "truncated address";
    case FrameError::TruncatedHeader: return "truncated header";
    case FrameError::TruncatedData: return "truncated data";
    case FrameError::MissingCheckByte: return "missing check byte";
    case FrameError::BadCheckByte: return "bad check byte";
    case FrameError::TrailingBytes: return "trailing bytes";
    case FrameError::MissingStatusBytes: return "missing status bytes";
  }
  return "unknown";
}

// Each set bit in the table adds its text, joined by ", " in table order, as in "overrun error,
// framing error"; when none is set, the unspecified text is returned.
std::string CommErrorText(std::uint8_t summary) {
  static constexpr struct {
    std::uint8_t bit;
    const char* text;
  } kBits[] = {{kVerticalParityError, "vertical parity error"},
               {kOverrunError, "overrun error"},
               {kFramingError, "framing error"},
               {kLongitudinalParityError, "longitudinal parity error (check byte)"},
               {kBufferOverflow, "buffer overflow"}};
  std::string text;
  for (const auto& b : kBits) {
    if ((summary & b.bit) == 0) continue;
    if (!text.empty()) text += ", ";
    text += b.text;
  }
  return text.empty() ? "unspecified communication error" : text;
}

// Writes two upper-case hex digits per byte with single blanks between, so {0x02, 0xAB} gives "02
// AB"; an empty span gives an empty string.
std::string Hex(ByteSpan bytes) {
  std::string out;
  char buf[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
    if (i) out += ' ';
    out += buf;
  }
  return out;
}

}  // namespace hart
