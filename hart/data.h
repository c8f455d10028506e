#pragma once
// The data encodings of HART fields, by the variable's type code and size:
// float IEEE 754 single (4 bytes) and double (8 bytes), big-endian; signed
// and unsigned integers, enumerations and bit enumerations by their size,
// big-endian; ASCII of a fixed number of characters padded with blanks
// (ISO Latin-1 on the wire, UTF-8 in the host); packed ASCII, 4 characters
// of 6 bits in 3 bytes; date as day, month, year - 1900.
#include <cstdint>
#include <optional>
#include <string>

#include "hart/frame.h"
#include "hostmodel/variant.h"

namespace hart {

enum TypeCode : int {
  kFloat = 0,
  kDouble = 1,
  kSigned = 2,
  kUnsigned = 3,
  kEnumerated = 4,
  kBitEnumerated = 5,
  kAscii = 7,
  kPackedAscii = 8,
  kDate = 11,
};

struct FieldType {
  int code = kUnsigned;
  int size = 1;  // bytes of integers; characters of strings; ignored for floats and dates
  friend bool operator==(const FieldType&, const FieldType&) = default;
};

// Bytes the field takes in a frame; 0 for a type this codec does not know.
std::size_t WireSize(const FieldType& type);
// Whether the type and size form a field this codec can carry.
bool Supported(const FieldType& type);

// Appends the value's bytes. A value that the field cannot hold (out of the
// integer's range, too long, a character that has no code, not a number)
// appends nothing and returns the reason.
std::optional<std::string> EncodeValue(const FieldType& type, const hostmodel::Variant& value, Bytes& out);

// Reads a field of exactly WireSize(type) bytes (fewer give an empty value).
// Integers come back as 64-bit, floats as float, doubles as double, strings
// and dates as text ("YYYY-MM-DD").
hostmodel::Variant DecodeValue(const FieldType& type, ByteSpan bytes);

// Big-endian unsigned integers of 1 to 8 bytes.
void PutUnsigned(std::uint64_t value, std::size_t bytes, Bytes& out);
std::uint64_t GetUnsigned(ByteSpan bytes);
// A big-endian two's-complement integer of 1 to 8 bytes, sign-extended.
std::int64_t GetSigned(ByteSpan bytes);
// An integer that fits an unsigned (or signed) field of `bytes` bytes (1 to
// 8) put out as EncodeValue puts it; false, and nothing put, for one that
// does not.
bool PutFittingUnsigned(std::int64_t value, std::size_t bytes, Bytes& out);
bool PutFittingSigned(std::int64_t value, std::size_t bytes, Bytes& out);

// Single pieces of the encodings, also used by the device.
void PutFloat(float value, Bytes& out);
float GetFloat(ByteSpan four_bytes);
std::optional<std::string> PutPackedAscii(const std::string& text, std::size_t characters, Bytes& out);
std::string GetPackedAscii(ByteSpan bytes);
std::optional<std::string> PutLatin1(const std::string& utf8, std::size_t characters, Bytes& out);
std::string GetLatin1(ByteSpan bytes);
// "YYYY-MM-DD" to day, month, year - 1900; the reason when it is no such date.
std::optional<std::string> PutDate(const std::string& text, Bytes& out);
std::string GetDate(ByteSpan three_bytes);

}  // namespace hart
