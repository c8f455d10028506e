/*
 * Reads the JSON parameter table into rows and checks each one, so that a table the firmware could
 * not run is refused as a whole. RowReader wraps one JSON object and turns every missing or
 * ill-typed field into a TableError that starts with the row's name. Parse checks the header and
 * reads each parameter row through ReadParameter: type, access, lock, condition, limits,
 * enumeration, reset flag and then factory value. It then reads the identity rows, and the name
 * and index maps store positions into the parameter list. Firmware parses the built-in table on
 * its first call and keeps it for the life of the program, for stores and identities to refer to.
 */
#include "device/parameter_table.h"

#include <nlohmann/json.hpp>

#include "device/embedded.h"

namespace device {
namespace {

using Json = nlohmann::json;

// Parse refuses a table of any other version.
constexpr int kTableVersion = 1;

struct TypeName {
  std::string_view name;
  int code;
};
// Maps the type names of the table to wire type codes; the row's "size" and hart::Supported decide
// whether the pair is a field.
constexpr TypeName kTypes[] = {
    {"float", hart::kFloat},          {"double", hart::kDouble},
    {"signed", hart::kSigned},        {"unsigned", hart::kUnsigned},
    {"enumerated", hart::kEnumerated}, {"bit_enumerated", hart::kBitEnumerated},
    {"ascii", hart::kAscii},          {"packed_ascii", hart::kPackedAscii},
    {"date", hart::kDate},
};

// Reads one row's fields; every complaint names the row.
class RowReader {
 public:
  // Holds a reference to the JSON row, so it must not outlive it.
  RowReader(const Json& row, std::string what) : row_(row), what_(std::move(what)) {
    if (!row.is_object()) Fail("is not an object");
  }

  [[noreturn]] void Fail(const std::string& why) const { throw TableError(what_ + ": " + why); }

  const Json* Field(const char* key) const {
    auto it = row_.find(key);
    return it == row_.end() ? nullptr : &*it;
  }
  std::string Text(const char* key) const {
    const Json* f = Field(key);
    if (f == nullptr || !f->is_string()) Fail(std::string("needs a text '") + key + "'");
    return f->get<std::string>();
  }
  // A field that is present but is not a text still fails through Text.
  std::optional<std::string> OptionalText(const char* key) const {
    return Field(key) ? std::optional(Text(key)) : std::nullopt;
  }
  // Absent gives nullopt; any JSON number, whole or not, is returned as a double.
  std::optional<double> Number(const char* key) const {
    const Json* f = Field(key);
    if (f == nullptr) return std::nullopt;
    if (!f->is_number()) Fail(std::string("'") + key + "' is not a number");
    return f->get<double>();
  }
  std::vector<std::int64_t> Integers(const Json& list, const char* key) const {
    if (!list.is_array()) Fail(std::string("'") + key + "' is not a list");
    std::vector<std::int64_t> out;
    for (const auto& v : list) {
      // A whole number written as 2.0 is parsed as a float and fails here.
      if (!v.is_number_integer()) Fail(std::string("'") + key + "' holds something other than whole numbers");
      out.push_back(v.get<std::int64_t>());
    }
    return out;
  }
  hart::FieldType Type() const {
    const std::string name = Text("type");
    const auto size = Number("size");
    for (const auto& t : kTypes) {
      if (t.name != name) continue;
      // A missing size becomes 0, and Supported decides whether the type takes that; a fractional
      // size is truncated, so 4.7 becomes 4.
      hart::FieldType type{t.code, size ? static_cast<int>(*size) : 0};
      if (!hart::Supported(type)) Fail("a " + name + " of size " + std::to_string(type.size) + " is no field");
      return type;
    }
    Fail("unknown type '" + name + "'");
  }
  Condition NamedCondition(const std::string& name) const {
    Condition c = FindCondition(name);
    // FindCondition returns nullptr for a name the firmware does not have.
    if (c == nullptr) Fail("the firmware has no condition '" + name + "'");
    return c;
  }
  // Booleans, null and missing factory values fail. The accepted value is converted through
  // InType, so the row keeps the value the wire would carry.
  Variant Factory(const hart::FieldType& type) const {
    const Json* f = Field("factory");
    if (f == nullptr) Fail("needs a factory value");
    Variant value;
    if (f->is_string()) value = Variant(f->get<std::string>());
    else if (f->is_number_integer()) value = Variant(f->get<std::int64_t>());
    else if (f->is_number()) value = Variant(f->get<double>());
    else Fail("the factory value is neither a number nor a text");
    Variant typed;
    if (auto why = InType(type, value, typed)) Fail("factory value: " + *why);
    return typed;
  }

 private:
  const Json& row_;
  std::string what_;
};

Access AccessOf(const RowReader& r) {
  const auto access = r.OptionalText("access");
  // A row without "access" is writable.
  if (!access) return Access::Writable;
  if (*access == "read_only") return Access::ReadOnly;
  if (*access == "measured") return Access::Measured;
  r.Fail("unknown access '" + *access + "'");
}

Lock LockOf(const RowReader& r) {
  const auto lock = r.OptionalText("lock");
  if (!lock) return Lock::None;
  if (*lock == "overfill") return Lock::Overfill;
  if (*lock == "service") return Lock::Service;
  r.Fail("unknown lock '" + *lock + "'");
}

void ReadLimits(const RowReader& r, ParameterRow& p) {
  p.min = r.Number("min");
  p.max = r.Number("max");
  // Equal bounds are allowed; only a minimum above the maximum fails.
  if (p.min && p.max && *p.min > *p.max) r.Fail("its minimum lies above its maximum");
  if (const Json* when = r.Field("limits_when")) {
    if (!when->is_array()) r.Fail("'limits_when' is not a list");
    for (const auto& entry : *when) {
      RowReader e(entry, "a limit of " + p.name);
      // The bounds read as 0 when absent, but the check on the next line refuses an entry that
      // lacks either, so every stored entry has both bounds in order.
      LimitsWhen l{e.Text("when"), e.NamedCondition(e.Text("when")), e.Number("min").value_or(0),
                   e.Number("max").value_or(0)};
      if (!e.Field("min") || !e.Field("max") || l.min > l.max) e.Fail("needs a minimum and a maximum in order");
      p.limits_when.push_back(std::move(l));
    }
  }
  const bool limited = p.min || p.max || !p.limits_when.empty();
  const bool numeric = p.type.code == hart::kFloat || p.type.code == hart::kDouble ||
                       p.type.code == hart::kSigned || p.type.code == hart::kUnsigned;
  // Limits, fixed or conditional, are refused on every type except float, double, signed and
  // unsigned.
  if (limited && !numeric) r.Fail("limits need a numeric type");
}

void ReadEnumeration(const RowReader& r, ParameterRow& p) {
  if (const Json* values = r.Field("values")) p.values = r.Integers(*values, "values");
  if (const Json* when = r.Field("values_when")) {
    if (!when->is_array()) r.Fail("'values_when' is not a list");
    for (const auto& entry : *when) {
      RowReader e(entry, "an enumeration group of " + p.name);
      const Json* values = e.Field("values");
      if (values == nullptr) e.Fail("needs 'values'");
      p.values_when.push_back({e.Text("when"), e.NamedCondition(e.Text("when")), e.Integers(*values, "values")});
    }
  }
  const bool listed = !p.values.empty() || !p.values_when.empty();
  // Entries and the enumerated type go together both ways: an enumeration without entries and
  // entries on any other type both fail.
  if (p.type.code == hart::kEnumerated && !listed) r.Fail("an enumeration needs its entries");
  if (p.type.code != hart::kEnumerated && listed) r.Fail("entries need an enumerated type");
  if (const auto bits = r.Number("bits")) p.bits = static_cast<std::int64_t>(*bits);
  // `bits` must be non-zero exactly for a bit enumeration, so a bit enumeration with bits 0 fails
  // too.
  if ((p.type.code == hart::kBitEnumerated) != (p.bits != 0)) r.Fail("a bit enumeration, and only one, names its bits");
}

ParameterRow ReadParameter(const Json& json, std::size_t position) {
  ParameterRow p;
  // The name is read through a reader named by position, so a row without a name is reported as
  // "parameter 3" and not by a name it lacks; the count starts at 1.
  p.name = RowReader(json, "parameter " + std::to_string(position + 1)).Text("name");
  const RowReader r(json, p.name);
  const auto index = r.Number("index");
  // The range is checked before the cast so the cast cannot overflow; comparing with the cast
  // refuses fractions, since 12.5 casts to 12.
  if (!index || *index < 0 || *index > 0xFFFF || *index != static_cast<std::uint16_t>(*index)) {
    r.Fail("needs an index from 0 to 65535");
  }
  p.index = static_cast<std::uint16_t>(*index);
  p.type = r.Type();
  p.access = AccessOf(r);
  p.lock = LockOf(r);
  // A lock on a read-only or measured parameter is refused.
  if (p.access != Access::Writable && p.lock != Lock::None) r.Fail("a parameter nobody writes needs no lock");
  if (auto name = r.OptionalText("requires")) {
    p.requires_condition = r.NamedCondition(*name);
    p.requires_name = *name;
  }
  ReadLimits(r, p);
  ReadEnumeration(r, p);
  if (const Json* kept = r.Field("kept_on_reset")) {
    if (!kept->is_boolean()) r.Fail("'kept_on_reset' is not true or false");
    p.kept_on_reset = kept->get<bool>();
  }
  // Read last because it needs the type. It is not checked against the row's limits or
  // enumeration.
  p.factory = r.Factory(p.type);
  return p;
}

IdentityRow ReadIdentity(const Json& json) {
  IdentityRow id;
  id.name = RowReader(json, "an identity value").Text("name");
  const RowReader r(json, id.name);
  id.type = r.Type();
  // A fractional maximum is truncated toward zero.
  if (const auto max = r.Number("max")) id.max = static_cast<std::int64_t>(*max);
  id.factory = r.Factory(id.type);
  // Compared as an integer, so the maximum is only meaningful for whole-number types.
  if (id.max && id.factory.AsInt() > *id.max) r.Fail("the factory value lies above the maximum");
  return id;
}

}  // namespace

// `typed` is assigned only when the encoding succeeds; on failure it is left as it was and the
// reason is returned.
std::optional<std::string> InType(const hart::FieldType& type, const Variant& value, Variant& typed) {
  hart::Bytes bytes;
  if (auto why = hart::EncodeValue(type, value, bytes)) return why;
  typed = hart::DecodeValue(type, bytes);
  return std::nullopt;
}

ParameterTable ParameterTable::Parse(std::string_view json_text) {
  // Parsing without exceptions: invalid JSON gives a discarded value and not a parse_error.
  const Json doc = Json::parse(json_text, nullptr, false);
  if (doc.is_discarded()) throw TableError("the parameter table is not JSON");
  if (!doc.is_object() || doc.find("format") == doc.end() || doc["format"] != "quendal-parameter-table") {
    throw TableError("this is no Quendal parameter table");
  }
  if (doc.find("version") == doc.end() || doc["version"] != kTableVersion) {
    throw TableError("the parameter table is not of version " + std::to_string(kTableVersion));
  }
  if (!doc.contains("parameters") || !doc["parameters"].is_array() || !doc.contains("identity") ||
      !doc["identity"].is_array()) {
    throw TableError("the parameter table needs the lists 'parameters' and 'identity'");
  }
  ParameterTable table;
  for (const auto& row : doc["parameters"]) {
    ParameterRow p = ReadParameter(row, table.parameters_.size());
    // The position is the list's size before push_back, which is the new row's place. Names are
    // checked before indices, so a row that repeats both is reported for its name.
    if (!table.by_name_.emplace(p.name, table.parameters_.size()).second) {
      throw TableError(p.name + ": the name stands twice");
    }
    if (!table.by_index_.emplace(p.index, table.parameters_.size()).second) {
      throw TableError(p.name + ": index " + std::to_string(p.index) + " is taken");
    }
    table.parameters_.push_back(std::move(p));
  }
  for (const auto& row : doc["identity"]) {
    IdentityRow id = ReadIdentity(row);
    // Identity names must differ from each other and from every parameter name; FindIdentity
    // searches the list in order.
    if (table.FindIdentity(id.name) || table.Find(id.name)) throw TableError(id.name + ": the name stands twice");
    table.identity_.push_back(std::move(id));
  }
  return table;
}

const ParameterRow* ParameterTable::Find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : &parameters_[it->second];
}

const ParameterRow* ParameterTable::AtIndex(std::uint16_t index) const {
  auto it = by_index_.find(index);
  return it == by_index_.end() ? nullptr : &parameters_[it->second];
}

const IdentityRow* ParameterTable::FindIdentity(std::string_view name) const {
  for (const auto& id : identity_) {
    if (id.name == name) return &id;
  }
  return nullptr;
}

std::size_t ParameterTable::Position(std::string_view name) const {
  auto it = by_name_.find(name);
  if (it == by_name_.end()) throw std::out_of_range("the firmware has no parameter " + std::string(name));
  return it->second;
}

const ParameterTable& Firmware() {
  // A function-local static is set up once, even with several threads. If Parse throws, the
  // TableError leaves the first call and the next call parses again.
  static const ParameterTable table = ParameterTable::Parse(
      std::string_view(reinterpret_cast<const char*>(embedded::kParameterTable.data()),
                       embedded::kParameterTable.size()));
  return table;
}

}  // namespace device
