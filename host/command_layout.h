#pragma once
// A command as the host sends it: the computed command item turned into
// the fields of the request and reply data, each with the wire type of the
// variable it names, and the response-code table. Encoding and decoding of
// the data fields live here too; they are pure over their inputs.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hart/data.h"
#include "host/link.h"
#include "host/objects.h"

namespace host {

struct LayoutField {
  // What every frame reads comes first, close together (48 bytes); the
  // name and the constant, read when a request is encoded by the general
  // path or a failure is worded, follow.
  enum class Kind : std::uint8_t { Constant, Variable, Nothing };
  Kind kind = Kind::Nothing;
  bool info = false;
  bool index = false;
  // Looked up once by the link that sends the command (until then nullptr
  // and false): the host's variable of that name (nullptr: the host has
  // none); for a reply field whether the reply marks that variable
  // informational in any of its fields, so that it is not stored, and
  // whether the request asks for that variable as an index, so that the
  // reply must answer the same.
  bool info_only = false;
  bool answers_index = false;
  std::uint32_t mask = 0;        // 0: the whole field
  hart::FieldType type;          // of the variable; constants: the bytes their value needs
  Variable* host_variable = nullptr;
  std::string_view kept_name;  // the variable's name as the link keeps it
  std::string variable;          // Kind::Variable
  hostmodel::Variant constant;   // Kind::Constant
};

struct ResponseCodeEntry {
  int value = 0;
  int type = 0;  // 0 success, 1-2 warnings, 3-6 errors
  std::string description;
};

// Fields that share bytes, consecutive masked fields whose masks do not
// overlap (command 0's hardware revision and physical signaling code), make
// one slot; every other field is a slot of its own.
struct LayoutSlot {
  std::size_t first = 0;
  std::size_t count = 1;
  std::size_t width = 0;  // 0: unknown (a field without a type or a reference)
};

// How one field of a plain request or reply is written or read: an
// integer (unsigned, enumerated or signed) straight to or from its bytes, a
// float read straight from its four, anything else by its type.
struct PlainField {
  enum class Read : std::uint8_t { Integer, Signed, Float, ByType };
  std::uint8_t width = 0;
  Read read = Read::ByType;
};

struct CommandLayout {
  int number = 0;
  int operation = 0;
  std::vector<LayoutField> request;
  std::vector<LayoutField> reply;
  std::vector<ResponseCodeEntry> response_codes;
  // The slots of request and reply, worked out once by LayoutOf.
  std::vector<LayoutSlot> request_slots, reply_slots;
  // A plain request or reply, every field a whole variable of a width the
  // frame carries (no constant, no shared bits), worked out once by
  // LayoutOf: how each field is written or read, and the data size of a
  // reply that holds exactly its fields. Empty for any other.
  std::vector<PlainField> plain_request;
  std::vector<PlainField> plain_reply;
  std::size_t plain_reply_size = 0;
  const ResponseCodeEntry* FindCode(int value) const;
};

// Type code and size of a variable; nullopt when the host knows none.
using TypeLookup = std::function<std::optional<hart::FieldType>(const std::string& variable)>;

// Reads the computed command item. Throws HostError when the item holds no
// transaction or a data item the host cannot place.
CommandLayout LayoutOf(const Command& command, const TypeLookup& types);

// The slots of a list of fields, in order.
std::vector<LayoutSlot> SlotsOf(const std::vector<LayoutField>& fields);
// How the fields of a plain request or reply are written or read; empty
// when they are not plain.
std::vector<PlainField> PlainFieldsOf(const std::vector<LayoutField>& fields);

// The request's data bytes from the current values; the reason on failure.
struct Encoded {
  hart::Bytes data;
  std::string error;
  bool ok() const { return error.empty(); }
};
Encoded EncodeRequest(const CommandLayout& layout, CommandValues& values);
// The same into `out`, whose room is reused: what it held goes.
void EncodeRequest(const CommandLayout& layout, CommandValues& values, Encoded& out);

// One value the reply carries, with where it starts in the data. It refers
// to the layout it was decoded by (its field and the field's name), so it
// is read while that layout lives.
struct DecodedField {
  const LayoutField* field = nullptr;  // the reply field it was read from
  hostmodel::Variant value;
  std::size_t offset = 0;
  std::string_view variable() const { return field->variable; }
};
struct DecodedReply {
  std::vector<DecodedField> values;  // in reply order
  std::vector<std::string> notes;    // fields skipped, extra bytes, constants that differ
};
// `data` is the reply's whole data field, status bytes included. Never
// fails: what the data does not cover is left out and noted.
DecodedReply DecodeReply(const CommandLayout& layout, hart::ByteSpan data);
// The same into `out`, whose lists are reused: what they held goes.
void DecodeReply(const CommandLayout& layout, hart::ByteSpan data, DecodedReply& out);
// The values refer to the layout: a layout that goes at the end of the call
// would leave them dangling.
DecodedReply DecodeReply(const CommandLayout&& layout, hart::ByteSpan data) = delete;
void DecodeReply(const CommandLayout&& layout, hart::ByteSpan data, DecodedReply& out) = delete;

// The English part of a text as the module passes it ("A|de|B" gives "A",
// "|en|A|de|B" gives "A").
std::string EnglishText(const std::string& localized);

}  // namespace host
