#include "host/command_layout.h"

#include <algorithm>
#include <bit>

#include "host/localized_text.h"
#include "host/module_loader.h"

namespace host {
namespace {

constexpr int kUnknownType = -1;

std::size_t MaskBytes(std::uint32_t mask) {
  const int bits = 32 - std::countl_zero(mask);
  return static_cast<std::size_t>((bits + 7) / 8);
}

std::size_t FieldWidth(const LayoutField& f) {
  if (f.kind == LayoutField::Kind::Nothing || f.type.code == kUnknownType) return 0;
  return hart::WireSize(f.type);
}

// The slot that starts at field i (i < fields.size()); the next starts at
// s.first + s.count.
LayoutSlot SlotAt(const std::vector<LayoutField>& fields, std::size_t i) {
  LayoutSlot s;
  s.first = i;
  s.width = FieldWidth(fields[i]);
  if (fields[i].mask != 0) {
    std::uint32_t taken = fields[i].mask;
    s.width = std::max(s.width, MaskBytes(fields[i].mask));
    while (i + s.count < fields.size()) {
      const auto& next = fields[i + s.count];
      if (next.mask == 0 || (next.mask & taken) != 0) break;
      taken |= next.mask;
      s.width = std::max({s.width, FieldWidth(next), MaskBytes(next.mask)});
      ++s.count;
    }
  }
  return s;
}

std::string FieldName(const LayoutField& f, std::size_t position) {
  switch (f.kind) {
    case LayoutField::Kind::Variable: return f.variable;
    case LayoutField::Kind::Constant: return "constant " + f.constant.AsText();
    case LayoutField::Kind::Nothing: break;
  }
  return "field " + std::to_string(position + 1) + " (refers to nothing)";
}

bool IntegerType(int code) {
  return code == hart::kUnsigned || code == hart::kSigned || code == hart::kEnumerated ||
         code == hart::kBitEnumerated;
}

// Whether a layout's plain plan is one for these fields: LayoutOf worked it
// out, and found them plain.
bool PlainFor(const std::vector<PlainField>& plain, const std::vector<LayoutField>& fields) {
  return !plain.empty() && plain.size() == fields.size();
}

// The slots a layout keeps for these fields; worked out anew into `scratch`
// when they do not cover them (a layout not made by LayoutOf).
const std::vector<LayoutSlot>& Slots(const std::vector<LayoutField>& fields, const std::vector<LayoutSlot>& kept,
                                     std::vector<LayoutSlot>& scratch) {
  const bool covers = kept.empty() ? fields.empty() : kept.back().first + kept.back().count == fields.size();
  if (covers) return kept;
  scratch = SlotsOf(fields);
  return scratch;
}

std::optional<std::string> EncodeMasked(const std::vector<LayoutField>& fields, const LayoutSlot& s,
                                        CommandValues& values, hart::Bytes& out) {
  std::uint64_t raw = 0;
  for (std::size_t k = 0; k < s.count; ++k) {
    const auto& f = fields[s.first + k];
    if (f.kind == LayoutField::Kind::Nothing) return FieldName(f, s.first + k) + " cannot be sent";
    const auto v = f.kind == LayoutField::Kind::Constant ? f.constant : values.GetKnown(f.variable, f.host_variable);
    const std::int64_t n = v.AsInt();
    const int shift = std::countr_zero(f.mask);
    const std::uint64_t room = static_cast<std::uint64_t>(f.mask) >> shift;
    if (n < 0 || static_cast<std::uint64_t>(n) > room || static_cast<double>(n) != v.AsDouble()) {
      return FieldName(f, s.first + k) + " = " + v.AsText() + " does not fit its bits (mask " +
             std::to_string(f.mask) + ")";
    }
    raw |= static_cast<std::uint64_t>(n) << shift;
  }
  hart::PutUnsigned(raw, s.width, out);
  return std::nullopt;
}

// Why a request field cannot be sent: it names nothing, the host knows no
// type of its variable, or its value does not encode.
[[gnu::cold, gnu::noinline]] std::string CannotEncode(const LayoutField& f, std::size_t position,
                                                       const std::string& why) {
  return "cannot send " + FieldName(f, position) + ": " + why;
}

[[gnu::cold, gnu::noinline]] std::string CannotSend(const LayoutField& f, std::size_t position) {
  if (f.kind == LayoutField::Kind::Nothing) {
    return "request " + FieldName(f, position) + ": the host cannot send a value for it";
  }
  return "the host knows no type of " + f.variable + ", so it cannot send it";
}

// How a plain field of this type is written and read.
PlainField::Read PlainRead(int code) {
  if (code == hart::kSigned) return PlainField::Read::Signed;
  if (IntegerType(code)) return PlainField::Read::Integer;
  return code == hart::kFloat ? PlainField::Read::Float : PlainField::Read::ByType;
}

}  // namespace

std::vector<LayoutSlot> SlotsOf(const std::vector<LayoutField>& fields) {
  std::vector<LayoutSlot> slots;
  for (std::size_t i = 0; i < fields.size(); i += slots.back().count) slots.push_back(SlotAt(fields, i));
  return slots;
}

std::vector<PlainField> PlainFieldsOf(const std::vector<LayoutField>& fields) {
  std::vector<PlainField> plain;
  plain.reserve(fields.size());
  for (const auto& f : fields) {
    if (f.kind != LayoutField::Kind::Variable || f.mask != 0) return {};
    const std::size_t width = FieldWidth(f);  // 0: no type the frame carries
    if (width == 0 || width > 255) return {};
    plain.push_back({static_cast<std::uint8_t>(width), PlainRead(f.type.code)});
  }
  return plain;
}

const ResponseCodeEntry* CommandLayout::FindCode(int value) const {
  for (const auto& c : response_codes) {
    if (c.value == value) return &c;
  }
  return nullptr;
}

CommandLayout LayoutOf(const Command& command, const TypeLookup& types) {
  CommandLayout layout;
  layout.number = command.number.value_or(-1);
  layout.operation = command.operation.value_or(0);
  if (!command.transactions || command.transactions->items.empty()) {
    throw HostError("command " + std::to_string(layout.number) + " has no transaction");
  }
  auto* transaction = dynamic_cast<Transaction*>(command.transactions->items.front().get());
  if (transaction == nullptr) throw HostError("command transaction of another host");
  auto read_list = [&](const Ptr<hostmodel::DDDataItemList>& list, std::vector<LayoutField>& out) {
    auto* items = dynamic_cast<DataItemList*>(list.get());
    if (items == nullptr) return;
    out.reserve(items->items.size());
    for (const auto& i : items->items) {
      const auto* item = dynamic_cast<const DataItem*>(i.get());
      if (item == nullptr) throw HostError("data item of another host");
      LayoutField f;
      f.mask = static_cast<std::uint32_t>(item->mask.value_or(0));
      f.info = item->info.value_or(0) != 0;
      f.index = item->index.value_or(0) != 0;
      if (item->kind.value_or(1) == 0) {
        f.kind = LayoutField::Kind::Constant;
        f.constant = item->constant.value_or(hostmodel::Variant());
        const std::int64_t n = f.constant.AsInt();
        if (n < 0) throw HostError("negative constant in command " + std::to_string(layout.number));
        std::size_t bytes = 1;
        while (bytes < 8 && (static_cast<std::uint64_t>(n) >> (8 * bytes)) != 0) ++bytes;
        f.type = {hart::kUnsigned, static_cast<int>(bytes)};
      } else if (item->ref) {
        f.kind = LayoutField::Kind::Variable;
        f.variable = item->ref->Name();
        f.type = types(f.variable).value_or(hart::FieldType{kUnknownType, 0});
      }
      out.push_back(std::move(f));
    }
  };
  read_list(transaction->request, layout.request);
  read_list(transaction->reply, layout.reply);
  layout.request_slots = SlotsOf(layout.request);
  layout.reply_slots = SlotsOf(layout.reply);
  layout.plain_request = PlainFieldsOf(layout.request);
  layout.plain_reply = PlainFieldsOf(layout.reply);
  for (const auto& p : layout.plain_reply) layout.plain_reply_size += p.width;
  if (auto* codes = dynamic_cast<ResponseCodeList*>(command.response_codes.get())) {
    layout.response_codes.reserve(codes->items.size());
    for (const auto& c : codes->items) {
      const auto* code = dynamic_cast<const ResponseCode*>(c.get());
      if (code == nullptr) continue;
      layout.response_codes.push_back(
          {code->value.value_or(0), code->type.value_or(0), code->description.value_or("")});
    }
  }
  return layout;
}

Encoded EncodeRequest(const CommandLayout& layout, CommandValues& values) {
  Encoded e;
  EncodeRequest(layout, values, e);
  return e;
}

namespace {

// Whether an integer value went straight out as a plain field of an
// integer type; false, and nothing put, for any other.
bool PutPlainInteger(const PlainField& p, const hostmodel::Variant& value, hart::Bytes& out) {
  if (!value.IsInteger()) return false;
  switch (p.read) {
    case PlainField::Read::Integer: return hart::PutFittingUnsigned(value.AsInt(), p.width, out);
    case PlainField::Read::Signed: return hart::PutFittingSigned(value.AsInt(), p.width, out);
    default: return false;
  }
}

// A plain request, written as EncodeFields below writes it, without
// asking each field's type what it is: an integer that fits its bytes goes
// straight out, any other value by its type.
void EncodePlain(const CommandLayout& layout, CommandValues& values, Encoded& e) {
  for (std::size_t i = 0; i < layout.plain_request.size(); ++i) {
    const PlainField& p = layout.plain_request[i];
    const auto& f = layout.request[i];
    const auto value = values.GetKnown(f.variable, f.host_variable);
    if (PutPlainInteger(p, value, e.data)) [[likely]] continue;
    if (auto why = hart::EncodeValue(f.type, value, e.data)) [[unlikely]] {
      e.error = CannotEncode(f, i, *why);
      return;
    }
  }
}

// Any other request, field by field as its slots lay it out (kept apart
// from the plain path every parameter read and write takes).
[[gnu::noinline]] void EncodeFields(const CommandLayout& layout, CommandValues& values, Encoded& e) {
  std::vector<LayoutSlot> scratch;
  for (const LayoutSlot& s : Slots(layout.request, layout.request_slots, scratch)) {
    const auto& f = layout.request[s.first];
    if (f.mask != 0) [[unlikely]] {
      if (auto why = EncodeMasked(layout.request, s, values, e.data)) {
        e.error = *why;
        return;
      }
      continue;
    }
    if (f.kind == LayoutField::Kind::Nothing || f.type.code == kUnknownType) [[unlikely]] {
      e.error = CannotSend(f, s.first);
      return;
    }
    const auto value =
        f.kind == LayoutField::Kind::Constant ? f.constant : values.GetKnown(f.variable, f.host_variable);
    if (auto why = hart::EncodeValue(f.type, value, e.data)) [[unlikely]] {
      e.error = CannotEncode(f, s.first, *why);
      return;
    }
  }
}

}  // namespace

void EncodeRequest(const CommandLayout& layout, CommandValues& values, Encoded& e) {
  e.data.clear();
  e.error.clear();
  // Room for the usual request (an index and a value) at once.
  e.data.reserve(32);
  if (PlainFor(layout.plain_request, layout.request)) [[likely]] {
    EncodePlain(layout, values, e);
  } else {
    EncodeFields(layout, values, e);
  }
  if (e.error.empty() && e.data.size() > 255) [[unlikely]] e.error = "the request data exceed 255 bytes";
}

namespace {

// The entry for the next value of a reply: the entry `used` of a list that
// may hold entries of an earlier reply, whose texts keep their room.
DecodedField& Keep(std::vector<DecodedField>& values, std::size_t& used, const LayoutField& field,
                   std::size_t offset) {
  if (used == values.size()) values.emplace_back();
  auto& v = values[used++];
  v.field = &field;
  v.offset = offset;
  return v;
}

// The notes of a reply that does not read as the layout has it, made only
// when there is one (kept out of the path every good reply takes).
[[gnu::cold, gnu::noinline]] std::string NoSize(const LayoutField& first, std::size_t position, std::size_t offset) {
  return "reply " + FieldName(first, position) + " has no size the host knows; the reply was read up to byte " +
         std::to_string(offset);
}

[[gnu::cold, gnu::noinline]] std::string NotReceived(const std::vector<LayoutField>& fields, std::size_t from,
                                                      std::size_t received) {
  std::string missing;
  for (std::size_t m = from; m < fields.size(); ++m) {
    if (!missing.empty()) missing += ", ";
    missing += FieldName(fields[m], m);
  }
  return "the reply ends after " + std::to_string(received) + " bytes; not received: " + missing;
}

[[gnu::cold, gnu::noinline]] std::string OtherConstant(std::size_t offset, const hostmodel::Variant& value,
                                                        const LayoutField& f) {
  return "reply byte " + std::to_string(offset) + " holds " + value.AsText() + " where the layout has the constant " +
         f.constant.AsText();
}

[[gnu::cold, gnu::noinline]] std::string MaskedNotInteger(const LayoutField& f) {
  return f.variable + " is masked but not an integer; left out";
}

[[gnu::cold, gnu::noinline]] std::string Skipped(std::size_t bytes) {
  return "skipped " + std::to_string(bytes) + " reply bytes after the last field the layout describes";
}

[[gnu::noinline]] void DecodeFields(const CommandLayout& layout, hart::ByteSpan data, DecodedReply& out,
                                   std::size_t& used) {
  std::size_t offset = 0;
  const auto& fields = layout.reply;
  std::vector<LayoutSlot> scratch;
  for (const LayoutSlot& s : Slots(fields, layout.reply_slots, scratch)) {
    if (s.width == 0) [[unlikely]] {
      out.notes.push_back(NoSize(fields[s.first], s.first, offset));
      return;
    }
    if (offset + s.width > data.size()) [[unlikely]] {
      out.notes.push_back(NotReceived(fields, s.first, data.size()));
      return;
    }
    const auto bytes = data.subspan(offset, s.width);
    for (std::size_t k = 0; k < s.count; ++k) {
      const auto& f = fields[s.first + k];
      // What the field's bits hold, read only for a field that needs it.
      const auto read = [&]() -> hostmodel::Variant {
        if (f.mask == 0) return hart::DecodeValue(f.type, bytes);
        const std::uint64_t raw = hart::GetUnsigned(bytes);
        return static_cast<std::int64_t>((raw & f.mask) >> std::countr_zero(f.mask));
      };
      if (f.kind == LayoutField::Kind::Constant) {
        if (const auto value = read(); value.AsInt() != f.constant.AsInt()) [[unlikely]] {
          out.notes.push_back(OtherConstant(offset, value, f));
        }
      } else if (f.kind == LayoutField::Kind::Variable && f.mask != 0 && f.type.code != kUnknownType &&
                 !IntegerType(f.type.code)) [[unlikely]] {
        out.notes.push_back(MaskedNotInteger(f));
      } else if (f.kind == LayoutField::Kind::Variable) {
        Keep(out.values, used, f, offset).value = read();
      }
    }
    offset += s.width;
  }
  if (offset < data.size()) [[unlikely]] out.notes.push_back(Skipped(data.size() - offset));
}

// A plain reply of exactly its fields' size, read as DecodeFields reads it
// (where none of its checks can fail) in one pass over what LayoutOf worked
// out, without asking each field's type for its width and reading again.
void DecodePlain(const CommandLayout& layout, hart::ByteSpan data, DecodedReply& out, std::size_t& used) {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < layout.plain_reply.size(); ++i) {
    const PlainField& p = layout.plain_reply[i];
    const auto bytes = data.subspan(offset, p.width);
    auto& v = Keep(out.values, used, layout.reply[i], offset);
    switch (p.read) {
      case PlainField::Read::Integer:
        // An 8-byte unsigned above the signed range keeps its bit pattern.
        v.value = hostmodel::Variant(static_cast<std::int64_t>(hart::GetUnsigned(bytes)));
        break;
      case PlainField::Read::Signed: v.value = hostmodel::Variant(hart::GetSigned(bytes)); break;
      case PlainField::Read::Float: v.value = hostmodel::Variant(hart::GetFloat(bytes)); break;
      case PlainField::Read::ByType: v.value = hart::DecodeValue(layout.reply[i].type, bytes); break;
    }
    offset += p.width;
  }
}

}  // namespace

void DecodeReply(const CommandLayout& layout, hart::ByteSpan data, DecodedReply& out) {
  out.notes.clear();
  std::size_t used = 0;
  if (PlainFor(layout.plain_reply, layout.reply) && data.size() == layout.plain_reply_size) [[likely]] {
    DecodePlain(layout, data, out, used);
  } else {
    DecodeFields(layout, data, out, used);
  }
  out.values.resize(used);
}

DecodedReply DecodeReply(const CommandLayout& layout, hart::ByteSpan data) {
  DecodedReply out;
  DecodeReply(layout, data, out);
  return out;
}

std::string EnglishText(const std::string& text) { return ResolveText(text, "en"); }

}  // namespace host
