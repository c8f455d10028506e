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
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

// Appends `text` to `out` as the body of a JSON string (without the quotes).
void AppendJsonEscaped(std::string& out, std::string_view text);

// nlohmann's compact dump() that never fails on a text: invalid UTF-8 is
// replaced as above. Use it wherever a tree document is printed.
std::string DumpJson(const nlohmann::ordered_json& doc, int indent = -1);

class JsonWriter {
 public:
  // Writes into `sink` whenever a few tens of kilobytes are ready, and on
  // Flush(); with no sink everything stays in text().
  explicit JsonWriter(std::ostream* sink = nullptr);
  ~JsonWriter();
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The key of the next member of the current object.
  JsonWriter& Key(std::string_view key);

  JsonWriter& Null();
  JsonWriter& Bool(bool b);
  JsonWriter& Int(std::int64_t i);
  JsonWriter& Double(double d);
  JsonWriter& String(std::string_view s);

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
  JsonWriter& Member(std::string_view key, const T& value) {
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
  const std::string& text() const { return buffer_; }
  // Hands everything written so far to the sink.
  void Flush();

 private:
  void Separate();
  void Open(char bracket);
  void Close(char bracket);
  void MaybeFlush();

  std::ostream* sink_;
  std::string buffer_;
  // One entry per open object or array: whether it already holds a value.
  std::vector<bool> has_value_;
  bool after_key_ = false;
};

}  // namespace host
