#include "host/json_writer.h"

#include <array>
#include <charconv>
#include <ostream>

namespace host {
namespace {

constexpr std::size_t kFlushAt = 1 << 16;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// What a byte outside a multi-byte sequence needs: nothing (copied as it
// is), an escape, or the start of a multi-byte sequence.
enum class ByteClass : std::uint8_t { Plain, Escape, Lead };

constexpr auto kClasses = [] {
  std::array<ByteClass, 256> t{};
  for (int b = 0; b < 256; ++b) {
    if (b < 0x20 || b == '"' || b == '\\') t[b] = ByteClass::Escape;
    else if (b >= 0x80) t[b] = ByteClass::Lead;
    else t[b] = ByteClass::Plain;
  }
  return t;
}();

bool InRange(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

// Length of the well-formed UTF-8 sequence starting at s[i] (a byte of 0x80
// or more) as a positive number, or, when it is not well formed, the length
// of its maximal invalid subpart as a negative number.
int SequenceLength(std::string_view s, std::size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (InRange(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (InRange(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return -1;  // a continuation byte, an overlong lead, or beyond Unicode
  }
  for (int k = 1; k < length; ++k) {
    if (i + k >= s.size()) return -k;
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (!InRange(b, k == 1 ? low : 0x80, k == 1 ? high : 0xBF)) return -k;
  }
  return length;
}

void AppendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      const char code[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      out.append(code, sizeof code);
    }
  }
}

}  // namespace

void AppendJsonEscaped(std::string& out, std::string_view text) {
  std::size_t copied = 0;  // text[copied, i) is still to be copied as it is
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (kClasses[c]) {
      case ByteClass::Plain:
        ++i;
        break;
      case ByteClass::Escape:
        out.append(text.data() + copied, i - copied);
        AppendEscape(out, c);
        copied = ++i;
        break;
      case ByteClass::Lead: {
        const int length = SequenceLength(text, i);
        if (length > 0) {
          i += static_cast<std::size_t>(length);
        } else {
          out.append(text.data() + copied, i - copied);
          out += kReplacement;
          copied = i += static_cast<std::size_t>(-length);
        }
        break;
      }
    }
  }
  out.append(text.data() + copied, text.size() - copied);
}

std::string DumpJson(const nlohmann::ordered_json& doc, int indent) {
  return doc.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

JsonWriter::JsonWriter(std::ostream* sink) : sink_(sink) {
  buffer_.reserve(sink ? kFlushAt + 4096 : 4096);
}

JsonWriter::~JsonWriter() = default;

void JsonWriter::Separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!has_value_.empty()) {
    if (has_value_.back()) buffer_ += ',';
    has_value_.back() = true;
  }
}

void JsonWriter::Open(char bracket) {
  Separate();
  buffer_ += bracket;
  has_value_.push_back(false);
}

void JsonWriter::Close(char bracket) {
  has_value_.pop_back();
  buffer_ += bracket;
  MaybeFlush();
}

void JsonWriter::MaybeFlush() {
  if (sink_ != nullptr && buffer_.size() >= kFlushAt) Flush();
}

void JsonWriter::Flush() {
  if (sink_ == nullptr) return;
  sink_->write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

JsonWriter& JsonWriter::BeginObject() {
  Open('{');
  return *this;
}
JsonWriter& JsonWriter::EndObject() {
  Close('}');
  return *this;
}
JsonWriter& JsonWriter::BeginArray() {
  Open('[');
  return *this;
}
JsonWriter& JsonWriter::EndArray() {
  Close(']');
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  Separate();
  buffer_ += '"';
  AppendJsonEscaped(buffer_, key);
  buffer_ += "\":";
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::Null() {
  Separate();
  buffer_ += "null";
  return *this;
}

JsonWriter& JsonWriter::Bool(bool b) {
  Separate();
  buffer_ += b ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t i) {
  Separate();
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
  buffer_.append(digits, end);
  return *this;
}

JsonWriter& JsonWriter::Double(double d) {
  Separate();
  // Numbers with a fraction are few in any document; nlohmann formats them,
  // so they read exactly as a dumped tree shows them (NaN and infinity
  // as null included).
  buffer_ += nlohmann::ordered_json(d).dump();
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view s) {
  Separate();
  buffer_ += '"';
  AppendJsonEscaped(buffer_, s);
  buffer_ += '"';
  return *this;
}

}  // namespace host
