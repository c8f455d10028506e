#pragma once
// A JSON document written as it goes, without building a tree first. The
// bytes are exactly those nlohmann's compact dump() gives for the same
// document (no spaces, the same escapes, the same number forms), so a
// document may move from one form to the other without changing a byte.
//
// Texts are passed as they are when they are valid UTF-8. A byte sequence
// that is not valid UTF-8 (the device or the user may hand us one) becomes
// U+FFFD, one for each maximal invalid subpart, as Unicode recommends and as
// nlohmann's dump() does with error_handler_t::replace: the document stays
// valid JSON and everything around the bad bytes is kept.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace host {

// Appends `text` to `out` as the body of a JSON string (without the quotes).
void AppendJsonEscaped(std::string& out, std::string_view text);

// nlohmann's compact dump() that never fails on a text: invalid UTF-8 is
// replaced as above. Use it wherever a tree document is printed.
std::string DumpJson(const nlohmann::ordered_json& doc, int indent = -1);

// A member name fixed when the program is compiled. It is checked then to
// need no escape, so writing it is a plain copy.
class FieldName {
 public:
  template <std::size_t N>
  consteval FieldName(const char (&name)[N]) : text_(name, N - 1) {
    for (char c : text_) {
      if (c < 0x20 || c == '"' || c == '\\' || static_cast<unsigned char>(c) >= 0x80) {
        throw "a field name must be plain ASCII";  // stops the compilation
      }
    }
  }
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

class JsonWriter {
 public:
  // Writes into `sink` whenever a few tens of kilobytes are ready, and on
  // Flush(); with no sink everything stays in text(). With an indent of 0
  // or more, each member and element goes on a line of its own, indented
  // by that many spaces per level, as nlohmann's dump(indent) has it.
  explicit JsonWriter(std::ostream* sink = nullptr, int indent = -1);
  ~JsonWriter();
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The key of the next member of the current object: a field name, an
  // index (written as its decimal text, as JSON keys are texts), or any text.
  JsonWriter& Key(FieldName key);
  JsonWriter& Key(std::int32_t index);
  JsonWriter& KeyText(std::string_view key);

  JsonWriter& Null();
  JsonWriter& Bool(bool b);
  JsonWriter& Int(std::int64_t i);
  JsonWriter& Double(double d);
  JsonWriter& String(std::string_view s);
  // Any document or part of one, written as nlohmann dumps it.
  JsonWriter& Value(const nlohmann::ordered_json& value);

  // A value that may be absent: null when it is.
  template <class T>
  JsonWriter& Optional(const std::optional<T>& v) {
    if (!v) return Null();
    if constexpr (std::is_same_v<T, std::string>) {
      return String(*v);
    } else {
      return Int(*v);
    }
  }

  // Key(k) followed by the value.
  template <class T>
  JsonWriter& Member(FieldName key, const T& value) {
    Key(key);
    if constexpr (std::is_same_v<T, bool>) {
      return Bool(value);
    } else if constexpr (std::is_integral_v<T>) {
      return Int(value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return String(value);
    } else {
      return Optional(value);
    }
  }

  // The text written so far and not yet handed to the sink.
  std::string_view text() const { return {buffer_.data(), size_}; }
  // Hands everything written so far to the sink.
  void Flush();

 private:
  // Space for n more bytes at the end of the text.
  char* Room(std::size_t n) {
    if (buffer_.size() - size_ < n) Grow(n);
    return buffer_.data() + size_;
  }
  void Grow(std::size_t n);
  void Put(std::string_view text);
  void Put(char c);
  void Separate();
  void NewLine();
  void PlainKey(std::string_view key);
  void Open(char bracket);
  void Close(char bracket);

  std::ostream* sink_;
  std::string buffer_;  // the text is buffer_[0, size_)
  std::size_t size_ = 0;
  bool need_comma_ = false;
  // Only for an indented document: the indent, the depth of the container
  // being written, and whether a key was just written (its value follows on
  // the same line).
  int indent_ = -1;
  int depth_ = 0;
  bool after_key_ = false;
};

}  // namespace host
