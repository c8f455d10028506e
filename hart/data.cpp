/*
 * Converts host values to and from the bytes of HART fields, picking the encoding by the field's
 * type code and size. EncodeValue refuses what Supported rejects, then hands the value to the
 * integer, float, Latin-1, packed ASCII or date writer, and each writer checks the whole value
 * before it appends anything. DecodeValue reads WireSize bytes back as a 64-bit integer, float,
 * double or text. Every multi-byte number passes through PutUnsigned and GetUnsigned, most
 * significant byte first.
 */
#include "hart/data.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hart {
namespace {

using hostmodel::Variant;

// Four characters share three bytes, so the count rounds up to whole groups: 8 characters take 6
// bytes, and 5 take (5 + 3) / 4 * 3 = 6 as well.
std::size_t PackedBytes(std::size_t characters) { return (characters + 3) / 4 * 3; }

// A whole number from a variant; the reason when it is none.
std::optional<std::string> WholeNumber(const Variant& v, long double& out) {
  if (v.IsEmpty()) {
    out = 0;
    return std::nullopt;
  }
  if (v.IsInteger()) {
    out = static_cast<long double>(v.AsInt());
    return std::nullopt;
  }
  double d = 0;
  if (v.IsFloating()) {
    d = v.AsDouble();
  } else {
    const std::string text = v.AsText();
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    // Text is tried as a base-10 64-bit integer first so that large values keep every digit; text
    // that strtoll cannot take whole, or that overflows and sets errno, falls through to strtod,
    // so "1e3" gives 1000.
    long long ll = std::strtoll(begin, &end, 10);
    if (!text.empty() && *end == '\0' && errno == 0) {
      out = static_cast<long double>(ll);
      return std::nullopt;
    }
    d = std::strtod(begin, &end);
    if (text.empty() || *end != '\0') return "'" + text + "' is not a number";
  }
  // NaN, infinities and fractions such as 2.5 are refused; 3.0 is accepted.
  if (!std::isfinite(d) || d != std::floor(d)) return v.AsText() + " is not a whole number";
  out = d;
  return std::nullopt;
}

// Numeric and empty variants are read with AsDouble; text must be consumed whole by strtod, so
// "7x" or an empty text is not a number.
std::optional<std::string> Number(const Variant& v, double& out) {
  if (v.IsEmpty() || v.IsInteger() || v.IsFloating()) {
    out = v.AsDouble();
    return std::nullopt;
  }
  const std::string text = v.AsText();
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0') return "'" + text + "' is not a number";
  return std::nullopt;
}

// Any value for an integer field: a whole number held as a float or a text
// too, weighed against the field's range (kept out of the path of the usual
// integer that fits).
[[gnu::cold, gnu::noinline]] std::optional<std::string> PutWeighedInteger(const Variant& v, std::size_t size,
                                                                          bool is_signed, Bytes& out) {
  long double n = 0;
  if (auto why = WholeNumber(v, n)) return why;
  const int bits = static_cast<int>(size * 8);
  // The bounds are built in long double: a 2-byte field allows -32768 to 32767 signed and 0 to
  // 65535 unsigned.
  const long double lo = is_signed ? -std::ldexp(1.0L, bits - 1) : 0.0L;
  const long double hi = is_signed ? std::ldexp(1.0L, bits - 1) - 1 : std::ldexp(1.0L, bits) - 1;
  if (n < lo || n > hi) {
    return v.AsText() + " does not fit " + (is_signed ? "a signed " : "an unsigned ") +
           std::to_string(size) + "-byte integer";
  }
  // A value in range goes out as its low bytes in two's complement: -1 in a signed 2-byte field
  // becomes 0xFF 0xFF.
  const auto as_signed = static_cast<std::int64_t>(n);
  PutUnsigned(static_cast<std::uint64_t>(as_signed), size, out);
  return std::nullopt;
}

std::optional<std::string> PutInteger(const Variant& v, std::size_t size, bool is_signed, Bytes& out) {
  // An integer that fits goes straight out; anything else is weighed.
  if (v.IsInteger() && size >= 1 && size <= 8) {
    const std::int64_t n = v.AsInt();
    const bool put = is_signed ? PutFittingSigned(n, size, out) : PutFittingUnsigned(n, size, out);
    // A refused fitting write has appended nothing, so the weighed path below can give the reason
    // without leaving stray bytes.
    if (put) [[likely]] return std::nullopt;
  }
  return PutWeighedInteger(v, size, is_signed, out);
}

// raw must have no bits above its size, as GetUnsigned gives. Flipping the sign bit and then
// subtracting it carries into the high bits: size 1, raw 0xFF gives 0x7F - 0x80 = -1, and raw 0x7F
// gives 0xFF - 0x80 = 127.
std::int64_t SignExtend(std::uint64_t raw, std::size_t size) {
  if (size >= 8) return static_cast<std::int64_t>(raw);
  const std::uint64_t sign = std::uint64_t{1} << (size * 8 - 1);
  return static_cast<std::int64_t>((raw ^ sign) - sign);
}

// One code point from UTF-8; false on a malformed sequence.
bool NextCodePoint(const std::string& s, std::size_t& i, std::uint32_t& cp) {
  // The lead byte sets the count of continuation bytes; a stray continuation byte (10xxxxxx) or a
  // lead byte from 0xF8 up is refused.
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  int extra = 0;
  if (b0 < 0x80) {
    cp = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    cp = b0 & 0x1F;
    extra = 1;
  } else if ((b0 & 0xF0) == 0xE0) {
    cp = b0 & 0x0F;
    extra = 2;
  } else if ((b0 & 0xF8) == 0xF0) {
    cp = b0 & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // i + extra is the index of the sequence's last byte, which must lie inside the string.
  if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<std::uint8_t>(s[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms spell a character with more bytes than it needs.
  static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[extra]) return false;
  i += static_cast<std::size_t>(extra) + 1;
  return true;
}

std::string TrimTrailingBlanks(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, and PutDate tests the month before this lookup. By LeapYear, 1900 has a
// 28-day February and 2000 a 29-day one.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && LeapYear(y) ? 29 : kDays[m - 1];
}

}  // namespace

void PutUnsigned(std::uint64_t value, std::size_t bytes, Bytes& out) {
  // Writes the low `bytes` bytes of value, most significant first: 0x1234 in 3 bytes gives 00 12
  // 34.
  for (std::size_t i = bytes; i-- > 0;) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool PutFittingUnsigned(std::int64_t value, std::size_t bytes, Bytes& out) {
  // At 8 bytes every non-negative int64 fits, and the shift, which would be by 64 bits, is
  // skipped.
  if (value < 0 || (bytes < 8 && value >= (std::int64_t{1} << (8 * bytes)))) return false;
  PutUnsigned(static_cast<std::uint64_t>(value), bytes, out);
  return true;
}

// Two's complement.
bool PutFittingSigned(std::int64_t value, std::size_t bytes, Bytes& out) {
  // half is 2 to the power 8 * bytes - 1, so 1 byte allows -128 to 127; at 8 bytes every int64
  // fits.
  const std::int64_t half = bytes < 8 ? std::int64_t{1} << (8 * bytes - 1) : 0;
  if (bytes < 8 && (value < -half || value >= half)) return false;
  PutUnsigned(static_cast<std::uint64_t>(value), bytes, out);
  return true;
}

std::uint64_t GetUnsigned(ByteSpan bytes) {
  std::uint64_t v = 0;
  for (auto b : bytes) v = (v << 8) | b;
  return v;
}

std::int64_t GetSigned(ByteSpan bytes) { return SignExtend(GetUnsigned(bytes), bytes.size()); }

// The float's bit pattern is copied, so NaN and infinities go out unchanged.
void PutFloat(float value, Bytes& out) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutUnsigned(bits, 4, out);
}

float GetFloat(ByteSpan four_bytes) {
  const auto bits = static_cast<std::uint32_t>(GetUnsigned(four_bytes.first(4)));
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Counts characters, not UTF-8 bytes: "é" is two bytes in the host and one Latin-1 byte, 0xE9, on
// the wire.
std::optional<std::string> PutLatin1(const std::string& utf8, std::size_t characters, Bytes& out) {
  Bytes chars;
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t cp = 0;
    if (!NextCodePoint(utf8, i, cp)) return "the text is not valid UTF-8";
    if (cp > 0xFF) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "U+%04X", cp);
      return std::string("character ") + buf + " has no ISO Latin-1 code";
    }
    chars.push_back(static_cast<std::uint8_t>(cp));
  }
  if (chars.size() > characters) {
    return "'" + utf8 + "' has " + std::to_string(chars.size()) + " characters, the field holds " +
           std::to_string(characters);
  }
  // Short text is padded with blanks: "AB" in a 4-character field goes out as 41 42 20 20.
  chars.resize(characters, ' ');
  out.insert(out.end(), chars.begin(), chars.end());
  return std::nullopt;
}

// Reading stops at the first zero byte; bytes from 0x80 up become two UTF-8 bytes, so 0xE9 becomes
// C3 A9.
std::string GetLatin1(ByteSpan bytes) {
  std::string s;
  for (auto b : bytes) {
    if (b == 0) break;
    if (b < 0x80) {
      s.push_back(static_cast<char>(b));
    } else {
      s.push_back(static_cast<char>(0xC0 | (b >> 6)));
      s.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return TrimTrailingBlanks(std::move(s));
}

std::optional<std::string> PutPackedAscii(const std::string& text, std::size_t characters, Bytes& out) {
  // The length test counts bytes; below, lower-case letters are raised, and anything outside 0x20
  // to 0x5F is refused, every non-ASCII byte included.
  if (text.size() > characters) {
    return "'" + text + "' has " + std::to_string(text.size()) + " characters, the field holds " +
           std::to_string(characters);
  }
  std::string padded = text;
  padded.resize((characters + 3) / 4 * 4, ' ');
  Bytes packed;
  for (std::size_t i = 0; i < padded.size(); i += 4) {
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      auto c = static_cast<unsigned char>(padded[i + k]);
      if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
      if (c < 0x20 || c > 0x5F) {
        return "character '" + std::string(1, static_cast<char>(c)) + "' has no packed ASCII code";
      }
      // Each character keeps its low six bits: "A" (0x41) becomes 0x01 and a blank stays 0x20.
      // Four of them make a 24-bit group, sent as 3 bytes.
      group = (group << 6) | (c & 0x3F);
    }
    PutUnsigned(group, 3, packed);
  }
  out.insert(out.end(), packed.begin(), packed.end());
  return std::nullopt;
}

std::string GetPackedAscii(ByteSpan bytes) {
  std::string s;
  for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3) {
    const auto group = static_cast<std::uint32_t>(GetUnsigned(bytes.subspan(i, 3)));
    for (int k = 3; k >= 0; --k) {
      // Characters are taken from the top of the group down, in the order they were packed;
      // trailing bytes short of a full group are ignored by the loop.
      const auto v = static_cast<std::uint8_t>((group >> (6 * k)) & 0x3F);
      // Codes 0x20-0x3F stand for themselves, 0x00-0x1F for 0x40-0x5F.
      s.push_back(static_cast<char>(v | (((v & 0x20) << 1) ^ 0x40)));
    }
  }
  return TrimTrailingBlanks(std::move(s));
}

// The text must be exactly 10 characters with dashes at positions 4 and 7; sscanf must fill three
// numbers and leave tail unfilled.
std::optional<std::string> PutDate(const std::string& text, Bytes& out) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 ||
      text[4] != '-' || text[7] != '-') {
    return "'" + text + "' is no date of the form YYYY-MM-DD";
  }
  // The year travels as year - 1900 in one byte, 0 to 255, hence the range 1900 to 2155.
  if (y < 1900 || y > 2155) return "the year " + std::to_string(y) + " is outside 1900 to 2155";
  if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return "'" + text + "' is no calendar date";
  out.push_back(static_cast<std::uint8_t>(d));
  out.push_back(static_cast<std::uint8_t>(m));
  out.push_back(static_cast<std::uint8_t>(y - 1900));
  return std::nullopt;
}

std::string GetDate(ByteSpan three_bytes) {
  char buf[32];
  // Bytes are printed as they stand, unchecked: a day byte of 0 gives day 00.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", 1900 + three_bytes[2], three_bytes[1], three_bytes[0]);
  return buf;
}

std::size_t WireSize(const FieldType& type) {
  if (!Supported(type)) return 0;
  switch (type.code) {
    case kFloat: return 4;
    case kDouble: return 8;
    case kDate: return 3;
    case kPackedAscii: return PackedBytes(static_cast<std::size_t>(type.size));
    default: return static_cast<std::size_t>(type.size);
  }
}

// Integers may be 1 to 8 bytes, enumerations 1 to 4, and strings 1 to 252 characters; codes such
// as 6, 9 and 10 are refused.
bool Supported(const FieldType& type) {
  switch (type.code) {
    case kFloat:
    case kDouble:
    case kDate: return true;
    case kSigned:
    case kUnsigned: return type.size >= 1 && type.size <= 8;
    case kEnumerated:
    case kBitEnumerated: return type.size >= 1 && type.size <= 4;
    case kAscii:
    case kPackedAscii: return type.size >= 1 && type.size <= 252;
    default: return false;
  }
}

std::optional<std::string> EncodeValue(const FieldType& type, const Variant& value, Bytes& out) {
  if (!Supported(type)) {
    return "type code " + std::to_string(type.code) + " of size " + std::to_string(type.size) +
           " cannot be carried in a frame";
  }
  const auto size = static_cast<std::size_t>(type.size);
  switch (type.code) {
    case kFloat:
    case kDouble: {
      double d = 0;
      if (auto why = Number(value, d)) return why;
      // A double goes out as its 8-byte bit pattern, without a range check.
      if (type.code == kDouble) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        PutUnsigned(bits, 8, out);
        return std::nullopt;
      }
      // Only finite values beyond FLT_MAX are refused, so 1e39 fails, while NaN and infinities are
      // carried as the float's own.
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) {
        return value.AsText() + " is outside the range of a single-precision float";
      }
      PutFloat(static_cast<float>(d), out);
      return std::nullopt;
    }
    case kSigned: return PutInteger(value, size, true, out);
    case kUnsigned:
    case kEnumerated:
    case kBitEnumerated: return PutInteger(value, size, false, out);
    case kAscii: return PutLatin1(value.AsText(), size, out);
    case kPackedAscii: return PutPackedAscii(value.AsText(), size, out);
    case kDate: return PutDate(value.AsText(), out);
  }
  return "unknown type code";
}

Variant DecodeValue(const FieldType& type, ByteSpan bytes) {
  // Unsigned and enumerated integers, most of what replies carry, straight
  // away (their wire size is their size).
  if (type.code == kUnsigned || type.code == kEnumerated || type.code == kBitEnumerated) {
    const auto size = static_cast<std::size_t>(type.size);
    // An unsupported size or too few bytes gives an empty Variant, never a partial read.
    if (!Supported(type) || bytes.size() < size) return Variant();
    // An 8-byte unsigned above the signed range keeps its bit pattern.
    return Variant(static_cast<std::int64_t>(GetUnsigned(bytes.first(size))));
  }
  const std::size_t wire = WireSize(type);
  if (wire == 0 || bytes.size() < wire) return Variant();
  bytes = bytes.first(wire);
  switch (type.code) {
    case kFloat: return Variant(GetFloat(bytes));
    case kDouble: {
      const std::uint64_t bits = GetUnsigned(bytes);
      double d = 0;
      std::memcpy(&d, &bits, sizeof d);
      return Variant(d);
    }
    // The value is sign-extended: FF FE in a 2-byte field reads -2.
    case kSigned: return Variant(GetSigned(bytes));
    case kAscii: return Variant(GetLatin1(bytes));
    case kPackedAscii: return Variant(GetPackedAscii(bytes));
    case kDate: return Variant(GetDate(bytes));
  }
  return Variant();
}

}  // namespace hart
