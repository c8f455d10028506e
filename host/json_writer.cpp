#include "host/json_writer.h"

#include <array>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <ostream>

namespace host {
namespace {

constexpr std::size_t kFlushAt = 1 << 16;
// The most an input byte can become: a control character's "\u00XX".
constexpr std::size_t kMaxEscapedSize = 6;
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

// Writes the escape of a byte that JSON does not allow as it is.
char* WriteEscape(char* out, unsigned char c) {
  char short_form = 0;
  switch (c) {
    case '"': short_form = '"'; break;
    case '\\': short_form = '\\'; break;
    case '\b': short_form = 'b'; break;
    case '\t': short_form = 't'; break;
    case '\n': short_form = 'n'; break;
    case '\f': short_form = 'f'; break;
    case '\r': short_form = 'r'; break;
    default: break;
  }
  *out++ = '\\';
  if (short_form != 0) {
    *out++ = short_form;
    return out;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  const char code[] = {'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
  std::memcpy(out, code, sizeof code);
  return out + sizeof code;
}

// Whether any of eight bytes needs a look: a control character, '"', '\\'
// or a byte of a multi-byte sequence. Texts are mostly plain ASCII, so they
// are scanned a word at a time.
bool AnySpecial(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  const auto has_zero = [](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
  const std::uint64_t below_space = (w - 0x20 * kOnes) & ~w & kHigh;
  return ((w & kHigh) | below_space | has_zero(w ^ ('"' * kOnes)) | has_zero(w ^ ('\\' * kOnes))) != 0;
}

// Writes the body of a JSON string for `text` at `out` (which has room for
// kMaxEscapedSize bytes per byte of text) and gives the end.
char* WriteJsonEscaped(char* out, std::string_view text) {
  const auto copy = [&](std::size_t from, std::size_t to) {
    std::memcpy(out, text.data() + from, to - from);
    out += to - from;
  };
  std::size_t copied = 0;  // text[copied, i) is still to be copied as it is
  std::size_t i = 0;
  bool tail_checked = false;
  while (i < text.size()) {
    if (text.size() - i >= 8) {
      std::uint64_t w;
      std::memcpy(&w, text.data() + i, sizeof w);
      if (!AnySpecial(w)) {
        i += 8;
        continue;
      }
    } else if (!tail_checked) {
      // The last few bytes, read as the text's last word (again reading
      // some bytes already looked at; a hit there only means a slower look).
      tail_checked = true;
      std::uint64_t w;
      if (text.size() >= 8) {
        std::memcpy(&w, text.data() + text.size() - 8, sizeof w);
        if (!AnySpecial(w)) break;
      }
    }
    const auto c = static_cast<unsigned char>(text[i]);
    switch (kClasses[c]) {
      case ByteClass::Plain:
        ++i;
        break;
      case ByteClass::Escape:
        copy(copied, i);
        out = WriteEscape(out, c);
        copied = ++i;
        break;
      case ByteClass::Lead: {
        const int length = SequenceLength(text, i);
        if (length > 0) {
          i += static_cast<std::size_t>(length);
        } else {
          copy(copied, i);
          std::memcpy(out, kReplacement.data(), kReplacement.size());
          out += kReplacement.size();
          copied = i += static_cast<std::size_t>(-length);
        }
        break;
      }
    }
  }
  copy(copied, text.size());
  return out;
}

}  // namespace

void AppendJsonEscaped(std::string& out, std::string_view text) {
  const std::size_t before = out.size();
  out.resize(before + kMaxEscapedSize * text.size());
  char* end = WriteJsonEscaped(out.data() + before, text);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string DumpJson(const nlohmann::ordered_json& doc, int indent) {
  return doc.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

JsonWriter::JsonWriter(std::ostream* sink, int indent)
    : sink_(sink), buffer_(kFlushAt + 4096, '\0'), indent_(indent) {}

JsonWriter::~JsonWriter() = default;

void JsonWriter::Grow(std::size_t n) { buffer_.resize(std::max(2 * buffer_.size(), size_ + n)); }

void JsonWriter::Put(std::string_view text) {
  std::memcpy(Room(text.size()), text.data(), text.size());
  size_ += text.size();
}

void JsonWriter::Put(char c) {
  *Room(1) = c;
  ++size_;
}

// A comma goes before a value or key that follows a value (or a closed
// object or array) in the same container; after an opening bracket or a
// key nothing goes between.
// Indented, a key's value stays on its line; anything else in a container
// starts a line of its own.
void JsonWriter::Separate() {
  if (indent_ >= 0) [[unlikely]] {
    if (after_key_) {
      after_key_ = false;
      need_comma_ = true;
      return;
    }
    if (need_comma_) Put(',');
    need_comma_ = true;
    if (depth_ > 0) NewLine();
    return;
  }
  if (need_comma_) Put(',');
  need_comma_ = true;
}

void JsonWriter::NewLine() {
  const auto spaces = static_cast<std::size_t>(depth_) * static_cast<std::size_t>(indent_);
  char* out = Room(spaces + 1);
  *out = '\n';
  std::memset(out + 1, ' ', spaces);
  size_ += spaces + 1;
}

void JsonWriter::Open(char bracket) {
  Separate();
  Put(bracket);
  need_comma_ = false;
  ++depth_;
}

void JsonWriter::Close(char bracket) {
  --depth_;
  // An empty container closes on its own line's bracket: "{}" and "[]".
  if (indent_ >= 0 && need_comma_) NewLine();
  Put(bracket);
  need_comma_ = true;
  if (sink_ != nullptr && size_ >= kFlushAt) Flush();
}

void JsonWriter::Flush() {
  if (sink_ == nullptr) return;
  sink_->write(buffer_.data(), static_cast<std::streamsize>(size_));
  size_ = 0;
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

void JsonWriter::PlainKey(std::string_view key) {
  if (indent_ >= 0) [[unlikely]] {
    Separate();
    Put('"');
    Put(key);
    Put(std::string_view("\": "));
    need_comma_ = false;
    after_key_ = true;
    return;
  }
  char* out = Room(key.size() + 4);
  *out++ = need_comma_ ? ',' : '"';
  if (need_comma_) *out++ = '"';
  std::memcpy(out, key.data(), key.size());
  out += key.size();
  *out++ = '"';
  *out++ = ':';
  size_ = static_cast<std::size_t>(out - buffer_.data());
  need_comma_ = false;
}

JsonWriter& JsonWriter::Key(FieldName key) {
  PlainKey(key.text());
  return *this;
}

JsonWriter& JsonWriter::Key(std::int32_t index) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
  PlainKey(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  return *this;
}

JsonWriter& JsonWriter::KeyText(std::string_view key) {
  String(key);
  if (indent_ >= 0) [[unlikely]] {
    Put(std::string_view(": "));
    after_key_ = true;
  } else {
    Put(':');
  }
  need_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::Null() {
  Separate();
  Put("null");
  return *this;
}

JsonWriter& JsonWriter::Bool(bool b) {
  Separate();
  Put(b ? std::string_view("true") : std::string_view("false"));
  return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t i) {
  Separate();
  char* out = Room(24);
  size_ = static_cast<std::size_t>(std::to_chars(out, out + 24, i).ptr - buffer_.data());
  return *this;
}

JsonWriter& JsonWriter::Double(double d) {
  Separate();
  // Numbers with a fraction are few in any document; nlohmann formats them,
  // so they read exactly as a dumped tree shows them (NaN and infinity
  // as null included).
  Put(nlohmann::ordered_json(d).dump());
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view s) {
  Separate();
  char* out = Room(kMaxEscapedSize * s.size() + 2);
  *out++ = '"';
  out = WriteJsonEscaped(out, s);
  *out++ = '"';
  size_ = static_cast<std::size_t>(out - buffer_.data());
  return *this;
}

JsonWriter& JsonWriter::Value(const nlohmann::ordered_json& value) {
  using Type = nlohmann::ordered_json::value_t;
  switch (value.type()) {
    case Type::object:
      BeginObject();
      for (const auto& [key, member] : value.items()) {
        KeyText(key);
        Value(member);
      }
      return EndObject();
    case Type::array:
      BeginArray();
      for (const auto& element : value) Value(element);
      return EndArray();
    case Type::string: return String(value.get_ref<const std::string&>());
    case Type::boolean: return Bool(value.get<bool>());
    case Type::number_integer: return Int(value.get<std::int64_t>());
    case Type::number_unsigned: {
      Separate();
      char* out = Room(24);
      size_ = static_cast<std::size_t>(std::to_chars(out, out + 24, value.get<std::uint64_t>()).ptr - buffer_.data());
      return *this;
    }
    case Type::number_float: return Double(value.get<double>());
    default: return Null();
  }
}

}  // namespace host
