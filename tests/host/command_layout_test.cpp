// Command layouts: the shared byte of command 0, replies shorter or longer
// than the layout, constants, and request encoding.
#include <gtest/gtest.h>

#include "tests/host/hand_commands.h"

namespace {

using hart::Bytes;
using testing_support::HandCommandLayout;

// Flattens a decoded reply into a map from variable name to value, so tests can look values up by
// name. A name that occurs twice keeps its last value. Looking up a name the reply did not hold
// with operator[] inserts and returns a default Variant.
std::map<std::string, hostmodel::Variant> Values(const host::DecodedReply& r) {
  std::map<std::string, hostmodel::Variant> m;
  for (const auto& v : r.values) m[std::string(v.variable())] = v.value;
  return m;
}

// Status bytes and the twelve data bytes of a HART 5 command-0 reply.
Bytes CommandZeroReply(std::uint8_t shared) {
  // Byte order, as the tests below trace it: response code 0 and device status 0, the constant
  // 254, manufacturer 243, device type 169, then request preambles, universal, transmitter and
  // software revisions. The shared byte sits at index 9, followed by device flags 0 and the three
  // device-id bytes 0x0B 0x2C 0x41, read as 0x0B2C41.
  return {0, 0, 254, 243, 169, 5, 5, 4, 103, shared, 0, 0x0B, 0x2C, 0x41};
}

// The cases fit a mask of 0xF8 for hardware_revision and 0x07 for physical_signaling_code. For
// example, 0x0A = 0000 1010 gives hardware (0x0A & 0xF8) >> 3 = 1 and signaling 0x0A & 0x07 = 2.
// The bytes 0xF8 and 0x07 each fill only one of the two fields.
TEST(CommandLayout, CommandZeroSharesOneByteBetweenTwoMaskedFields) {
  const auto layout = HandCommandLayout(0);
  struct Case {
    std::uint8_t byte;
    std::int64_t hardware, signaling;
  };
  for (const Case c : {Case{0x0A, 1, 2}, Case{0xFF, 31, 7}, Case{0xF8, 31, 0}, Case{0x07, 0, 7}}) {
    const auto decoded = host::DecodeReply(layout, CommandZeroReply(c.byte));
    // gtest builds the streamed message only when the expectation fails, so front() is read only
    // when notes holds at least one entry.
    EXPECT_TRUE(decoded.notes.empty()) << decoded.notes.front();
    auto v = Values(decoded);
    EXPECT_EQ(v["hardware_revision"].AsInt(), c.hardware);
    EXPECT_EQ(v["physical_signaling_code"].AsInt(), c.signaling);
    // Fields after the shared byte still decode at their own offsets: device_flags reads 0 and the
    // id spans the last three bytes.
    EXPECT_EQ(v["device_flags"].AsInt(), 0);
    EXPECT_EQ(v["device_id"].AsInt(), 0x0B2C41);
  }
}

// Values keep the layout's field order, status first. The constant 254 gets no entry of its own,
// which leaves twelve names.
TEST(CommandLayout, CommandZeroStoresTheReplyVariablesInOrder) {
  const auto layout = HandCommandLayout(0);
  const auto decoded = host::DecodeReply(layout, CommandZeroReply(0x10));
  std::vector<std::string> names;
  for (const auto& v : decoded.values) names.emplace_back(v.variable());
  EXPECT_EQ(names, (std::vector<std::string>{"response_code", "device_status", "manufacturer_id",
                                             "device_type", "request_preambles", "universal_revision",
                                             "transmitter_revision", "software_revision", "hardware_revision",
                                             "physical_signaling_code", "device_flags", "device_id"}));
}

// CommandValues backed by a plain map. Get on a name that is not there inserts and returns a
// default Variant through operator[].
class FixedValues final : public host::CommandValues {
 public:
  std::map<std::string, hostmodel::Variant> values;
  hostmodel::Variant Get(std::string_view name) override { return values[std::string(name)]; }
  void Store(const std::string& name, const hostmodel::Variant& value) override { values[name] = value; }
};

TEST(CommandLayout, MaskedRequestFieldsShareTheirByte) {
  // The same two fields in a request: both values go into one byte.
  using testing_support::HandItem;
  // Masks 0xF8 and 0x07 split one byte into five high bits and three low bits.
  auto cmd = testing_support::HandCommand(99, 1, {HandItem("hardware_revision", 0xF8), HandItem("physical_signaling_code", 0x07)},
                                          {}, {});
  const auto layout = host::LayoutOf(*cmd, testing_support::HandType);
  FixedValues v;
  v.values = {{"hardware_revision", std::int64_t{1}}, {"physical_signaling_code", std::int64_t{2}}};
  auto e = host::EncodeRequest(layout, v);
  ASSERT_TRUE(e.ok()) << e.error;
  // Hardware 1 shifted into the five high bits is 0x08; combined with signaling 2 in the low three
  // bits, that gives 0x0A.
  EXPECT_EQ(e.data, Bytes{0x0A});
  // 32 needs six bits, but the 0xF8 mask leaves room for five (at most 31), so the request is
  // refused rather than cut down.
  v.values["hardware_revision"] = std::int64_t{32};
  e = host::EncodeRequest(layout, v);
  EXPECT_FALSE(e.ok());
  EXPECT_NE(e.error.find("does not fit its bits"), std::string::npos) << e.error;
}

TEST(CommandLayout, StatusOnlyReplyStoresTheStatusAndNamesWhatIsMissing) {
  const auto layout = HandCommandLayout(0);
  // Only the two status bytes arrive. Both are stored, and every field after them, the constant
  // included, is listed in one note instead of being stored empty.
  const auto decoded = host::DecodeReply(layout, Bytes{16, 0x40});
  auto v = Values(decoded);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v["response_code"].AsInt(), 16);
  EXPECT_EQ(v["device_status"].AsInt(), 0x40);
  ASSERT_EQ(decoded.notes.size(), 1u);
  EXPECT_EQ(decoded.notes[0],
            "the reply ends after 2 bytes; not received: constant 254, manufacturer_id, device_type, "
            "request_preambles, universal_revision, transmitter_revision, software_revision, "
            "hardware_revision, physical_signaling_code, device_flags, device_id");
}

TEST(CommandLayout, LongerCommandZeroOfAnotherDeviceIsReadAsFarAsTheLayoutGoes) {
  // A HART 7 device answers command 0 with 22 data bytes.
  Bytes reply = CommandZeroReply(0x08);
  // Index 6 is universal_revision: the two status bytes, the constant, manufacturer, device type
  // and preambles come before it.
  reply[6] = 7;
  // Ten extra data bytes take the layout's twelve to 22. The twelve known fields are stored and
  // the remainder is reported as skipped, not treated as an error.
  for (std::uint8_t extra : {5, 4, 0, 1, 0, 0, 0x17, 0x3A, 0, 0}) reply.push_back(extra);
  const auto layout = HandCommandLayout(0);
  const auto decoded = host::DecodeReply(layout, reply);
  EXPECT_EQ(Values(decoded).size(), 12u);
  EXPECT_EQ(Values(decoded)["universal_revision"].AsInt(), 7);
  EXPECT_EQ(decoded.notes, std::vector<std::string>{"skipped 10 reply bytes after the last field the layout describes"});
}

TEST(CommandLayout, AConstantThatDiffersIsNotedNotStored) {
  Bytes reply = CommandZeroReply(0);
  // Index 2 is the constant slot. The mismatch becomes a note, and because a constant is never
  // stored, all twelve variables are still read and stored.
  reply[2] = 253;
  const auto layout = HandCommandLayout(0);
  const auto decoded = host::DecodeReply(layout, reply);
  EXPECT_EQ(Values(decoded).size(), 12u);
  EXPECT_EQ(decoded.notes, std::vector<std::string>{"reply byte 2 holds 253 where the layout has the constant 254"});
}

TEST(CommandLayout, ReplyFieldWithoutAVariableEndsTheReading) {
  // Command 170 for an index that resolves to nothing.
  const auto layout = HandCommandLayout(170, "");
  // The two status bytes and the index bytes 0x20 0x90 give three stored values. The field after
  // the index has no variable, so reading stops there and 'm' 'A' yield nothing.
  const auto decoded = host::DecodeReply(layout, Bytes{0, 0, 0x20, 0x90, 'm', 'A'});
  EXPECT_EQ(Values(decoded).size(), 3u);
  ASSERT_EQ(decoded.notes.size(), 1u);
  EXPECT_NE(decoded.notes[0].find("refers to nothing"), std::string::npos) << decoded.notes[0];
}

// The link decodes every reply into the lists of the one before: what a
// reply leaves there must never show in the next.
TEST(CommandLayout, AReplyDecodedIntoUsedListsReadsAsOneDecodedAfresh) {
  const auto zero = HandCommandLayout(0);
  const auto read = HandCommandLayout(170, "Param_AI_Unit_0");
  const auto unknown = HandCommandLayout(170, "");
  Bytes long_zero = CommandZeroReply(0x08);
  // One byte past the layout makes this reply produce the skipped-bytes note.
  long_zero.push_back(0);
  // Full, status-only, unknown-variable, over-long and short replies follow one another, so each
  // decode meets values and notes of a different kind left behind by the one before.
  const std::pair<const host::CommandLayout*, Bytes> replies[] = {
      {&zero, CommandZeroReply(0x0A)},
      {&read, Bytes{0, 0, 0x20, 0x90, 'm', 'A', ' ', ' ', ' '}},
      {&zero, Bytes{16, 0x40}},
      {&unknown, Bytes{0, 0, 0x20, 0x90, 'm', 'A'}},
      {&zero, long_zero},
      {&read, Bytes{0, 0}},
  };
  const auto expect_same = [](const host::DecodedReply& a, const host::DecodedReply& b) {
    ASSERT_EQ(a.values.size(), b.values.size());
    for (std::size_t i = 0; i < b.values.size(); ++i) {
      EXPECT_EQ(a.values[i].variable(), b.values[i].variable());
      EXPECT_EQ(a.values[i].value, b.values[i].value);
      EXPECT_EQ(a.values[i].offset, b.values[i].offset);
    }
    EXPECT_EQ(a.notes, b.notes);
  };
  // One DecodedReply shared by every decode below; each decode must replace, not add to, its
  // values and notes.
  host::DecodedReply reused;
  for (const auto& [layout, bytes] : replies) {
    host::DecodeReply(*layout, bytes, reused);
    const auto fresh = host::DecodeReply(*layout, bytes);
    expect_same(reused, fresh);
    // A layout without the slots LayoutOf keeps reads the same, and so
    // does one without what it worked out of a plain reply.
    auto unslotted = *layout;
    // Equal results with reply_slots or plain_reply cleared show the decoder gives the same answer
    // with or without these derived parts of the layout.
    unslotted.reply_slots.clear();
    expect_same(host::DecodeReply(unslotted, bytes), fresh);
    auto general = *layout;
    general.plain_reply.clear();
    expect_same(host::DecodeReply(general, bytes), fresh);
  }
}

// A plain reply: every field a whole variable of a width the frame carries.
TEST(CommandLayout, OnlyAReplyOfWholeVariablesOfKnownWidthsIsPlain) {
  using Read = host::PlainField::Read;
  // Builds a whole-variable field of the given type code and size; the cases alter its mask or
  // replace it to make it non-plain.
  const auto field = [](int code, int size) {
    host::LayoutField f;
    f.kind = host::LayoutField::Kind::Variable;
    f.variable = "v";
    f.type = {code, size};
    return f;
  };
  auto masked = field(hart::kUnsigned, 1);
  masked.mask = 0xF0;
  host::LayoutField constant;
  constant.kind = host::LayoutField::Kind::Constant;
  constant.constant = hostmodel::Variant(std::int64_t{254});
  constant.type = {hart::kUnsigned, 1};
  // Left default: this field names no variable.
  host::LayoutField nothing;
  struct Case {
    std::string what;
    std::vector<host::LayoutField> reply;
    std::vector<std::pair<int, Read>> plain;  // width and reading; empty: not plain
  };
  // Width can differ from the declared size: packed ASCII of size 8 takes 6 bytes. Floats read as
  // Float, signed integers as Signed, and text, double and date fall to ByType.
  const Case cases[] = {
      {"integers, floats and texts",
       {field(hart::kUnsigned, 1), field(hart::kEnumerated, 2), field(hart::kBitEnumerated, 4), field(hart::kFloat, 4),
        field(hart::kAscii, 5), field(hart::kPackedAscii, 8), field(hart::kSigned, 2), field(hart::kUnsigned, 8),
        field(hart::kSigned, 8), field(hart::kDouble, 8), field(hart::kDate, 3)},
       {{1, Read::Integer}, {2, Read::Integer}, {4, Read::Integer}, {4, Read::Float}, {5, Read::ByType},
        {6, Read::ByType}, {2, Read::Signed}, {8, Read::Integer}, {8, Read::Signed}, {8, Read::ByType},
        {3, Read::ByType}}},
      {"a masked field", {field(hart::kUnsigned, 1), masked}, {}},
      {"a constant", {field(hart::kUnsigned, 1), constant}, {}},
      {"a field naming nothing", {field(hart::kUnsigned, 1), nothing}, {}},
      {"a type the host does not know", {field(-1, 0)}, {}},
      {"a size no frame carries", {field(hart::kEnumerated, 5)}, {}},
      {"no field", {}, {}},
  };
  // One non-plain field makes the whole reply non-plain, so such a case yields an empty list, not
  // the plain fields that came before the bad one.
  for (const auto& c : cases) {
    std::vector<std::pair<int, Read>> plain;
    for (const auto& p : host::PlainFieldsOf(c.reply)) plain.emplace_back(p.width, p.read);
    EXPECT_EQ(plain, c.plain) << c.what;
  }
}

TEST(CommandLayout, RequestCarriesIndexAndValue) {
  const auto layout = HandCommandLayout(171, "Param_AI_Unit_0");
  // Command 171 starts its request with the index field, flagged both as index and info.
  EXPECT_TRUE(layout.request[0].index);
  EXPECT_TRUE(layout.request[0].info);
  FixedValues v;
  v.values = {{"variable_array_index", std::int64_t{0x2090}}, {"Param_AI_Unit_0", "mA"}};
  auto e = host::EncodeRequest(layout, v);
  ASSERT_TRUE(e.ok()) << e.error;
  // The index goes out big-endian as 0x20 0x90, and "mA" is padded with spaces to the field's five
  // characters.
  EXPECT_EQ(e.data, (Bytes{0x20, 0x90, 'm', 'A', ' ', ' ', ' '}));
  v.values["Param_AI_Unit_0"] = "mbar/s";
  e = host::EncodeRequest(layout, v);
  // A text longer than its field is refused, not truncated.
  EXPECT_EQ(e.error, "cannot send Param_AI_Unit_0: 'mbar/s' has 6 characters, the field holds 5");
  // With an empty variable name the value field names nothing, so the encoder refuses to build the
  // request.
  e = host::EncodeRequest(HandCommandLayout(171, ""), v);
  EXPECT_NE(e.error.find("the host cannot send a value for it"), std::string::npos) << e.error;
}

// The link encodes every request into the room of the one before: what a
// request (or a refused one) leaves there must never show in the next.
TEST(CommandLayout, ARequestEncodedIntoUsedRoomReadsAsOneEncodedAfresh) {
  const auto write = HandCommandLayout(171, "Param_AI_Unit_0");
  const auto unknown = HandCommandLayout(171, "");
  const auto read = HandCommandLayout(170, "Param_AI_Unit_0");
  FixedValues good, too_long;
  good.values = {{"variable_array_index", std::int64_t{0x2090}}, {"Param_AI_Unit_0", "mA"}};
  too_long.values = {{"variable_array_index", std::int64_t{0x2090}}, {"Param_AI_Unit_0", "mbar/s"}};
  // Good and refused encodes alternate over three layouts, so each encode reuses room left by a
  // different outcome.
  const std::pair<const host::CommandLayout*, FixedValues*> requests[] = {
      {&write, &good}, {&write, &too_long}, {&read, &good}, {&unknown, &good}, {&write, &good}, {&read, &too_long},
  };
  host::Encoded reused;
  for (const auto& [layout, values] : requests) {
    host::EncodeRequest(*layout, *values, reused);
    const auto fresh = host::EncodeRequest(*layout, *values);
    EXPECT_EQ(reused.error, fresh.error);
    // Data is compared only for a successful encode; for a refusal, only the error has to match.
    if (fresh.ok()) {
      EXPECT_EQ(reused.data, fresh.data);
    }
    // A layout without what it worked out of a plain request writes the same.
    auto general = *layout;
    // With the plain plan cleared, the encoder has to take the general path, which must give the
    // same error and bytes.
    general.plain_request.clear();
    const auto anew = host::EncodeRequest(general, *values);
    EXPECT_EQ(anew.error, fresh.error);
    EXPECT_EQ(anew.data, fresh.data);
  }
}

// A request over 255 bytes is refused for its size; one whose field is
// refused is refused for that field, however many bytes came before it.
// The plain plan and the general path say the same.
TEST(CommandLayout, ARequestIsRefusedForItsSizeOnlyWhenEveryFieldWasWritten) {
  const auto field = [](const char* name, int code, int size) {
    host::LayoutField f;
    f.kind = host::LayoutField::Kind::Variable;
    f.variable = name;
    f.type = {code, size};
    return f;
  };
  host::CommandLayout layout;
  // 252 + 4 + 1 = 257 data bytes, two over the 255-byte limit.
  layout.request = {field("text", hart::kAscii, 252), field("count", hart::kUnsigned, 4),
                    field("code", hart::kUnsigned, 1)};
  layout.plain_request = host::PlainFieldsOf(layout.request);
  // All three fields are plain, so the plain plan covers the whole request.
  ASSERT_EQ(layout.plain_request.size(), 3u);
  auto general = layout;
  general.plain_request.clear();
  struct Case {
    std::int64_t code;
    const char* error;  // a part of it
  };
  // With code 7 every field fits, and only the 257-byte total fails. With 300 the one-byte code
  // field fails first, even though the 256 bytes before it already exceed 255.
  const Case cases[] = {{7, "the request data exceed 255 bytes"}, {300, "300 does not fit"}};
  for (const auto& c : cases) {
    FixedValues v;
    v.values = {{"text", "a"}, {"count", std::int64_t{1}}, {"code", c.code}};
    const auto plain = host::EncodeRequest(layout, v);
    const auto anew = host::EncodeRequest(general, v);
    EXPECT_NE(plain.error.find(c.error), std::string::npos) << plain.error;
    // The plain plan and the general path must give the very same message.
    EXPECT_EQ(plain.error, anew.error);
  }
}

TEST(CommandLayout, EnglishTextOfLocalizedTexts) {
  // Text before the first '|' is taken as English when present; otherwise the |en| entry is used.
  // A text with no English entry falls back to the first language given, and one with no
  // separators comes back whole.
  EXPECT_EQ(host::EnglishText("Invalid selection|fr|Mauvaise s\u00e9lection|de|Ung\u00fcltige Wahl"), "Invalid selection");
  EXPECT_EQ(host::EnglishText("|de|aus|en|Off"), "Off");
  EXPECT_EQ(host::EnglishText("|en|HEIGHT UNIT|de|EINHEIT H\u00d6HE"), "HEIGHT UNIT");
  EXPECT_EQ(host::EnglishText("Set to nearest possible value"), "Set to nearest possible value");
  EXPECT_EQ(host::EnglishText("|de|nur deutsch"), "nur deutsch");
}

}  // namespace
