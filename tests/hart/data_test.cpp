// Data encodings of every type code the catalogue uses: known bytes, round
// trips, and values a field cannot hold.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hart/data.h"

namespace {

using hart::Bytes;
using hart::FieldType;
using hostmodel::Variant;

// Encodes one value and fails the test if EncodeValue returns a reason, the optional string it
// gives when it refuses a value instead of appending bytes.
Bytes Encode(FieldType t, const Variant& v) {
  Bytes out;
  auto why = hart::EncodeValue(t, v, out);
  EXPECT_FALSE(why.has_value()) << *why;
  return out;
}

// decoded differs from value where the encoding changes it: a double stored as a float, an integer
// written as ASCII text, or lower case packed into capitals.
struct Known {
  FieldType type;
  Variant value;
  Bytes bytes;
  Variant decoded;  // what comes back
};

TEST(HartData, KnownEncodings) {
  // ASCII fields are padded with spaces to their size, and packed ASCII fits 8 characters into 6
  // bytes. A date is day, month and year - 1900, so 2023-09-17 becomes 17, 9, 123.
  const Known cases[] = {
      {{hart::kFloat, 0}, Variant(1.0), {0x3F, 0x80, 0x00, 0x00}, Variant(1.0f)},
      {{hart::kFloat, 0}, Variant(-2.5f), {0xC0, 0x20, 0x00, 0x00}, Variant(-2.5f)},
      {{hart::kDouble, 0}, Variant(1.0), {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, Variant(1.0)},
      {{hart::kSigned, 1}, Variant(std::int64_t{-1}), {0xFF}, Variant(std::int64_t{-1})},
      {{hart::kSigned, 2}, Variant(std::int64_t{-200}), {0xFF, 0x38}, Variant(std::int64_t{-200})},
      {{hart::kSigned, 2}, Variant(std::int64_t{8336}), {0x20, 0x90}, Variant(std::int64_t{8336})},
      {{hart::kUnsigned, 1}, Variant(std::int64_t{243}), {0xF3}, Variant(std::int64_t{243})},
      {{hart::kUnsigned, 2}, Variant(std::int64_t{9999}), {0x27, 0x0F}, Variant(std::int64_t{9999})},
      {{hart::kUnsigned, 3}, Variant(std::int64_t{0x0B2C41}), {0x0B, 0x2C, 0x41}, Variant(std::int64_t{0x0B2C41})},
      {{hart::kUnsigned, 4}, Variant(std::int64_t{4294967295}), {0xFF, 0xFF, 0xFF, 0xFF}, Variant(std::int64_t{4294967295})},
      {{hart::kEnumerated, 1}, Variant(std::int64_t{169}), {0xA9}, Variant(std::int64_t{169})},
      {{hart::kEnumerated, 2}, Variant(std::int64_t{41}), {0x00, 0x29}, Variant(std::int64_t{41})},
      {{hart::kEnumerated, 4}, Variant(std::int64_t{536870912}), {0x20, 0, 0, 0}, Variant(std::int64_t{536870912})},
      {{hart::kBitEnumerated, 1}, Variant(std::int64_t{0x48}), {0x48}, Variant(std::int64_t{0x48})},
      {{hart::kAscii, 5}, Variant("mA"), {'m', 'A', ' ', ' ', ' '}, Variant("mA")},
      // Latin-1 on the wire, UTF-8 in the host.
      {{hart::kAscii, 5}, Variant("\u00B0C"), {0xB0, 'C', ' ', ' ', ' '}, Variant("\u00B0C")},
      {{hart::kAscii, 4}, Variant(std::int64_t{12}), {'1', '2', ' ', ' '}, Variant("12")},
      {{hart::kPackedAscii, 8}, Variant("ABCD"), {0x04, 0x20, 0xC4, 0x82, 0x08, 0x20}, Variant("ABCD")},
      {{hart::kPackedAscii, 8}, Variant("tank-1"), Encode({hart::kPackedAscii, 8}, Variant("TANK-1")),
       Variant("TANK-1")},
      {{hart::kDate, 3}, Variant("2023-09-17"), {17, 9, 123}, Variant("2023-09-17")},
      {{hart::kDate, 3}, Variant("1900-01-01"), {1, 1, 0}, Variant("1900-01-01")},
  };
  // Each case checks the exact bytes, checks that their count equals WireSize, and checks what
  // decoding them gives back.
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type.code) + " size " + std::to_string(c.type.size) + " value " +
                 c.value.AsText());
    const Bytes bytes = Encode(c.type, c.value);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(bytes.size(), hart::WireSize(c.type));
    EXPECT_EQ(hart::DecodeValue(c.type, bytes), c.decoded);
  }
}

TEST(HartData, RoundTripsEveryCatalogueType) {
  struct Case {
    FieldType type;
    std::vector<Variant> values;
  };
  const auto I = [](std::int64_t v) { return Variant(v); };
  // Decoding must give back exactly the value encoded, so each value is one the field holds
  // unchanged: floats given as floats, text within the field's characters and length, and
  // 2155-12-31, the last date a one-byte year holds (2155 - 1900 = 255).
  const Case cases[] = {
      {{hart::kFloat, 0}, {Variant(0.0f), Variant(99999.0f), Variant(-99999.0f), Variant(0.1f), Variant(1e-6f)}},
      {{hart::kDouble, 0}, {Variant(0.0), Variant(1e300), Variant(-0.125)}},
      {{hart::kSigned, 1}, {I(-128), I(0), I(127)}},
      {{hart::kSigned, 2}, {I(-32768), I(384), I(32767)}},
      {{hart::kUnsigned, 1}, {I(0), I(255)}},
      {{hart::kUnsigned, 2}, {I(0), I(65535)}},
      {{hart::kUnsigned, 3}, {I(0), I(16777215)}},
      {{hart::kUnsigned, 4}, {I(0), I(5), I(4294967295)}},
      {{hart::kEnumerated, 1}, {I(0), I(253)}},
      {{hart::kEnumerated, 2}, {I(0), I(3600)}},
      {{hart::kEnumerated, 4}, {I(0), I(2147483648)}},
      {{hart::kBitEnumerated, 1}, {I(0), I(255)}},
      {{hart::kAscii, 12}, {Variant(""), Variant("TANK-01"), Variant("abcdefghijkl"), Variant("m\u00B3/h")}},
      {{hart::kAscii, 20}, {Variant("QD-A2-R2-H0")}},
      {{hart::kPackedAscii, 8}, {Variant(""), Variant("PI-101"), Variant("@[\\]^_ ?")}},
      {{hart::kPackedAscii, 16}, {Variant("PROCESS DISPLAY")}},
      {{hart::kPackedAscii, 32}, {Variant("0123456789:;<=>?@ABCDEFGHIJKLMNO")}},
      {{hart::kDate, 3}, {Variant("2155-12-31"), Variant("2024-02-29")}},
  };
  for (const auto& c : cases) {
    for (const auto& v : c.values) {
      SCOPED_TRACE("type " + std::to_string(c.type.code) + " value " + v.AsText());
      const Bytes bytes = Encode(c.type, v);
      EXPECT_EQ(bytes.size(), hart::WireSize(c.type));
      EXPECT_EQ(hart::DecodeValue(c.type, bytes), v);
    }
  }
}

// NaN only has to decode as some NaN; infinity must encode as the single-precision IEEE pattern
// 0x7F800000.
TEST(HartData, NanAndInfinityTravelAsIeeeValues) {
  const Bytes nan = Encode({hart::kFloat, 0}, Variant(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_TRUE(std::isnan(hart::DecodeValue({hart::kFloat, 0}, nan).AsDouble()));
  const Bytes inf = Encode({hart::kFloat, 0}, Variant(std::numeric_limits<double>::infinity()));
  EXPECT_EQ(inf, (Bytes{0x7F, 0x80, 0x00, 0x00}));
}

TEST(HartData, RefusesValuesTheFieldCannotHold) {
  struct Case {
    const char* what;
    FieldType type;
    Variant value;
  };
  // 1e39 is beyond the float maximum of about 3.4e38, 2023 is no leap year, and 6 is a type code
  // EncodeValue does not know.
  const Case cases[] = {
      {"unsigned too large", {hart::kUnsigned, 1}, Variant(std::int64_t{256})},
      {"unsigned negative", {hart::kUnsigned, 2}, Variant(std::int64_t{-1})},
      {"signed too large", {hart::kSigned, 1}, Variant(std::int64_t{128})},
      {"signed too small", {hart::kSigned, 2}, Variant(std::int64_t{-32769})},
      {"enumeration beyond its bytes", {hart::kEnumerated, 1}, Variant(std::int64_t{300})},
      {"fraction for an integer", {hart::kUnsigned, 2}, Variant(2.5)},
      {"text for an integer", {hart::kEnumerated, 2}, Variant("Current")},
      {"text for a float", {hart::kFloat, 0}, Variant("abc")},
      {"beyond single precision", {hart::kFloat, 0}, Variant(1e39)},
      {"ASCII too long", {hart::kAscii, 5}, Variant("mbar/h")},
      {"no Latin-1 code", {hart::kAscii, 5}, Variant("\u20AC")},
      {"broken UTF-8", {hart::kAscii, 5}, Variant(std::string("\xC3"))},
      {"overlong UTF-8", {hart::kAscii, 5}, Variant(std::string("\xC0\x80"))},
      {"packed ASCII too long", {hart::kPackedAscii, 8}, Variant("TOO-LONG-TAG")},
      {"no packed ASCII code", {hart::kPackedAscii, 8}, Variant("A~B")},
      {"date not a calendar day", {hart::kDate, 3}, Variant("2023-02-29")},
      {"date before 1900", {hart::kDate, 3}, Variant("1899-12-31")},
      {"date in another form", {hart::kDate, 3}, Variant("17.09.2023")},
      {"unknown type code", {6, 1}, Variant(std::int64_t{1})},
  };
  for (const auto& c : cases) {
    // The 0xAA byte already in the buffer shows that a refused value neither appends nor clears:
    // out must still hold exactly that byte.
    Bytes out{0xAA};
    const auto why = hart::EncodeValue(c.type, c.value, out);
    EXPECT_TRUE(why.has_value()) << c.what;
    EXPECT_EQ(out, Bytes{0xAA}) << c.what << ": nothing appended";
  }
}

// Integers are weighed against the bytes of their field at both edges, for
// every width, whatever number type holds them.
TEST(HartData, IntegersAtTheEdgesOfTheirBytes) {
  for (const bool is_signed : {false, true}) {
    for (int size = 1; size <= 8; ++size) {
      const FieldType type{is_signed ? hart::kSigned : hart::kUnsigned, size};
      const int bits = 8 * size;
      // An 8-byte field uses the int64 limits, because shifting by 64 bits would overflow, so an
      // unsigned 8-byte field tops out at the int64 maximum. For example, unsigned size 2 gives lo
      // 0 and hi 65535.
      const std::int64_t lo = !is_signed ? 0 : size == 8 ? std::numeric_limits<std::int64_t>::min()
                                                         : -(std::int64_t{1} << (bits - 1));
      const std::int64_t hi = size == 8 ? std::numeric_limits<std::int64_t>::max()
                                        : is_signed ? (std::int64_t{1} << (bits - 1)) - 1
                                                    : (std::int64_t{1} << bits) - 1;
      SCOPED_TRACE((is_signed ? "signed " : "unsigned ") + std::to_string(size));
      for (const std::int64_t n : {lo, hi}) {
        const Bytes bytes = Encode(type, Variant(n));
        EXPECT_EQ(bytes.size(), static_cast<std::size_t>(size));
        EXPECT_EQ(hart::DecodeValue(type, bytes), Variant(n));
      }
      // A whole number held as a float or a short integer goes the same way.
      EXPECT_EQ(Encode(type, Variant(2.0)), Encode(type, Variant(std::int64_t{2})));
      EXPECT_EQ(Encode(type, Variant(std::int16_t{2})), Encode(type, Variant(std::int64_t{2})));
      const std::string kind = is_signed ? "a signed " : "an unsigned ";
      for (const bool below : {true, false}) {
        // Edges at an int64 limit are skipped, since stepping past them would overflow. Otherwise
        // the value one beyond is refused with this exact message; for unsigned size 1, 256 gives
        // "256 does not fit an unsigned 1-byte integer".
        if (below ? lo == std::numeric_limits<std::int64_t>::min() : hi == std::numeric_limits<std::int64_t>::max()) {
          continue;
        }
        const std::int64_t beyond = below ? lo - 1 : hi + 1;
        Bytes out;
        EXPECT_EQ(hart::EncodeValue(type, Variant(beyond), out),
                  std::to_string(beyond) + " does not fit " + kind + std::to_string(size) + "-byte integer");
        EXPECT_TRUE(out.empty());
      }
    }
  }
}

TEST(HartData, ShortInputDecodesToNothing) {
  // Too few bytes for the type, or the unknown type code 9, decode to an empty Variant rather than
  // a partial value.
  EXPECT_TRUE(hart::DecodeValue({hart::kFloat, 0}, Bytes{1, 2, 3}).IsEmpty());
  EXPECT_TRUE(hart::DecodeValue({hart::kUnsigned, 3}, Bytes{}).IsEmpty());
  EXPECT_TRUE(hart::DecodeValue({9, 1}, Bytes{1}).IsEmpty());
  // Integers of sizes no frame carries, or with fewer bytes than their size.
  const Bytes nine(9, 1);
  // Integer sizes of 0 or 9 and an enumeration of 5 bytes are refused even when enough bytes are
  // given.
  for (const hart::FieldType type : {hart::FieldType{hart::kUnsigned, 0}, hart::FieldType{hart::kUnsigned, 9},
                                     hart::FieldType{hart::kEnumerated, 5}, hart::FieldType{hart::kBitEnumerated, 0},
                                     hart::FieldType{hart::kSigned, 9}}) {
    EXPECT_TRUE(hart::DecodeValue(type, nine).IsEmpty()) << type.code << " " << type.size;
  }
  // A two-byte enumeration given one byte is empty, while surplus bytes are ignored: the 4-byte
  // bit enumeration reads the first four of five bytes and gives 0x80000001 as a positive value.
  EXPECT_TRUE(hart::DecodeValue({hart::kEnumerated, 2}, Bytes{1}).IsEmpty());
  EXPECT_EQ(hart::DecodeValue({hart::kBitEnumerated, 4}, Bytes{0x80, 0, 0, 1, 9}), Variant(std::int64_t{0x80000001}));
}

}  // namespace
