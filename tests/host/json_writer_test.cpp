// The JSON writer: escapes and U+FFFD replacement written out by hand from
// JSON's and Unicode's rules, then the same bytes as nlohmann's dump for
// random texts, numbers and nesting, with and without a sink.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>

#include "host/json_writer.h"

namespace {

using Json = nlohmann::ordered_json;

std::string Escaped(std::string_view text) {
  std::string out;
  host::AppendJsonEscaped(out, text);
  return out;
}

// The body of nlohmann's string dump with invalid UTF-8 replaced.
std::string NlohmannEscaped(const std::string& text) {
  const std::string dumped = host::DumpJson(Json(text));
  return dumped.substr(1, dumped.size() - 2);
}

#define FFFD "\xEF\xBF\xBD"

TEST(JsonWriter, EscapesWhatJsonForbidsAndReplacesEachMaximalInvalidSubpart) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain text longer than a word", "plain text longer than a word"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"C:\\path", "C:\\\\path"},
      {"\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
      {std::string("\x00\x01\x1f", 3), "\\u0000\\u0001\\u001f"},
      {"\x7f stays", "\x7f stays"},
      {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},  // é € 😀
      {"\xff", FFFD},
      {"a\xff" "b", "a" FFFD "b"},
      {"\x80\xbf", FFFD FFFD},                        // lone continuation bytes
      {"\xC0\xAF", FFFD FFFD},                        // overlong lead, then a continuation
      {"\xC3", FFFD},                                 // cut off at the end
      {"\xC3(", FFFD "("},                            // the next byte is read again
      {"\xE0\x80\x80", FFFD FFFD FFFD},               // overlong three-byte form
      {"\xED\xA0\x80", FFFD FFFD FFFD},               // a surrogate
      {"\xE2\x82", FFFD},                             // two of three bytes, at the end
      {"\xE2\x82(", FFFD "("},                        // two of three bytes, then ASCII
      {"\xF0\x9F\x98", FFFD},                         // three of four bytes
      {"\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},      // above U+10FFFF
      {"\xF5\x80", FFFD FFFD},
      {"0123456789abcde\xff", "0123456789abcde" FFFD},  // in the last word
      {"0123456789\"abcdefgh", "0123456789\\\"abcdefgh"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(Escaped(text), expected) << Json(expected).dump();
    EXPECT_EQ(NlohmannEscaped(text), expected) << Json(expected).dump();
  }
}

TEST(JsonWriter, RandomTextsEscapeAsNlohmannDumpsThem) {
  // Bytes drawn mostly from the edges of UTF-8's ranges, so that valid and
  // invalid sequences of every length meet.
  const unsigned char alphabet[] = {0x00, 0x08, 0x0A, 0x1F, 0x20, '"',  '\\', 'a',  0x7F, 0x80,
                                    0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
                                    0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  std::mt19937 random(17);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1), length(0, 24);
  for (int n = 0; n < 20000; ++n) {
    std::string text(length(random), ' ');
    for (auto& c : text) c = static_cast<char>(alphabet[pick(random)]);
    ASSERT_EQ(Escaped(text), NlohmannEscaped(text)) << Json(NlohmannEscaped(text)).dump();
  }
}

// Writes the same document as `doc` through the writer.
void WriteLike(host::JsonWriter& out, const Json& doc) {
  switch (doc.type()) {
    case Json::value_t::object:
      out.BeginObject();
      for (const auto& [key, value] : doc.items()) {
        out.KeyText(key);
        WriteLike(out, value);
      }
      out.EndObject();
      break;
    case Json::value_t::array:
      out.BeginArray();
      for (const auto& value : doc) WriteLike(out, value);
      out.EndArray();
      break;
    case Json::value_t::string: out.String(doc.get_ref<const std::string&>()); break;
    case Json::value_t::boolean: out.Bool(doc.get<bool>()); break;
    case Json::value_t::number_integer: out.Int(doc.get<std::int64_t>()); break;
    case Json::value_t::number_float: out.Double(doc.get<double>()); break;
    default: out.Null(); break;
  }
}

TEST(JsonWriter, DocumentsReadByteForByteAsNlohmannDumpsThem) {
  const double inf = std::numeric_limits<double>::infinity();
  const Json docs[] = {
      Json::object(),
      Json::array(),
      {{"a", Json::array()}, {"b", Json::object()}, {"c", {{"d", {1, {2, Json::array()}, nullptr}}}}},
      {{"ints", {0, -1, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}}},
      {{"doubles", {0.1, 100.0, -0.0, 1e20, 1e-5, 1.5e300, 5e-324, 999.9, 1.01, 0.30000000000000004,
                    std::nan(""), inf, -inf}}},
      {{"key with \"quote\" and \n", "value"}, {"\xC3\xA9t\xC3\xA9", true}, {"", false}},
  };
  for (const auto& doc : docs) {
    host::JsonWriter out;
    WriteLike(out, doc);
    EXPECT_EQ(out.text(), doc.dump());
  }
}

TEST(JsonWriter, AnyValueReadsAsNlohmannDumpsItCompactOrIndented) {
  const Json docs[] = {
      Json::object(),
      Json::array(),
      42,
      "text",
      {{"a", Json::array()}, {"b", Json::object()}, {"c", {{"d", {1, {2, Json::array()}, nullptr}}}}},
      {{"big", std::numeric_limits<std::uint64_t>::max()}, {"small", std::numeric_limits<std::int64_t>::min()}},
      {{"points", {{4.0, 0.0}, {12.5, 50.0}}}, {"count", nullptr}, {"flag", true}},
      {{"key with \"quote\" and \n", "value"}, {"\xC3\xA9t\xC3\xA9", {{"x", Json::object()}}}},
  };
  for (const int indent : {-1, 0, 2, 4}) {
    for (const auto& doc : docs) {
      host::JsonWriter out(nullptr, indent);
      out.Value(doc);
      EXPECT_EQ(out.text(), doc.dump(indent)) << "indent " << indent;
    }
  }
}

TEST(JsonWriter, IndentedMembersAndFieldNames) {
  host::JsonWriter out(nullptr, 2);
  out.BeginObject().Key(7).Int(1).Member("name", std::string("x")).Key("list").BeginArray().EndArray();
  out.KeyText("inner").BeginObject().Member("flag", false).EndObject().EndObject();
  EXPECT_EQ(out.text(),
            "{\n  \"7\": 1,\n  \"name\": \"x\",\n  \"list\": [],\n  \"inner\": {\n    \"flag\": false\n  }\n}");
}

TEST(JsonWriter, IndexKeysAndFieldNamesNeedNoEscape) {
  host::JsonWriter out;
  out.BeginObject().Key(-3).Int(1).Key(0).Int(2).Member("name", std::string("x"));
  out.Member("missing", std::optional<std::int32_t>{}).Member("flag", false).EndObject();
  EXPECT_EQ(out.text(), R"({"-3":1,"0":2,"name":"x","missing":null,"flag":false})");
}

TEST(JsonWriter, AStreamGetsTheSameTextAsTheBufferHolds) {
  // Well over the size at which the writer hands its text to the sink.
  Json doc = Json::array();
  for (int i = 0; i < 5000; ++i) doc.push_back({{"index", i}, {"text", std::string(40, 'a' + i % 26) + "\xff"}});
  host::JsonWriter buffered;
  WriteLike(buffered, doc);
  std::ostringstream sink;
  host::JsonWriter streamed(&sink);
  WriteLike(streamed, doc);
  streamed.Flush();
  EXPECT_GT(sink.str().size(), 200000u);
  EXPECT_EQ(sink.str(), buffered.text());
  EXPECT_EQ(sink.str(), host::DumpJson(doc));
}

}  // namespace
