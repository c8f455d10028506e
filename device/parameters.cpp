/*
 * Holds one value for each row of a parameter table, in the table's order, and judges writes
 * against the values it currently holds. A lookup by name goes through the table's Position;
 * Value(row) instead takes the row's offset in the table's array, so the row must come from that
 * same table. WriteAccess and CheckValue give HART response codes. The named conditions they use
 * are evaluated against this store, so their answers follow the present configuration.
 */
#include "device/parameters.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace device {

ParameterStore::ParameterStore(const ParameterTable& table) : table_(table) {
  // Every value starts at its factory value, in table order.
  for (const auto& row : table.parameters()) values_.push_back(row.factory);
}

// Position throws std::out_of_range for a name the table does not have.
const Variant& ParameterStore::Value(std::string_view name) const { return values_[table_.Position(name)]; }

// The type is not checked; callers convert the value first, for example with Coerce.
void ParameterStore::Put(std::string_view name, const Variant& value) { values_[table_.Position(name)] = value; }

std::map<std::string, Variant> ParameterStore::All() const {
  std::map<std::string, Variant> all;
  // The values are copied into a map keyed by parameter name.
  for (std::size_t i = 0; i < values_.size(); ++i) all[table_.parameters()[i].name] = values_[i];
  return all;
}

Variant ParameterStore::Coerce(std::string_view name, const Variant& value) const {
  const ParameterRow* row = Find(name);
  // An unknown name is std::out_of_range, while a value the type cannot hold is
  // std::invalid_argument.
  if (row == nullptr) throw std::out_of_range("the firmware has no parameter " + std::string(name));
  Variant typed;
  if (auto why = InType(row->type, value, typed)) throw std::invalid_argument(std::string(name) + ": " + *why);
  return typed;
}

std::uint8_t ParameterStore::WriteAccess(const ParameterRow& row) const {
  // The order decides the code. A service-locked row without the code gives 16 even while overfill
  // protection is on. With the code entered and the protection on it gives 7, and a failing
  // `requires` condition is reached only after both lock checks.
  if (row.access != Access::Writable) return kAccessRestricted;
  if (row.lock == Lock::Service && !ServiceCodeEntered(*this)) return kAccessRestricted;
  if (row.lock != Lock::None && OverfillProtectionOn(*this)) return kWriteProtected;
  if (row.requires_condition != nullptr && !row.requires_condition(*this)) return kAccessRestricted;
  return 0;
}

Limits ParameterStore::LimitsOf(const ParameterRow& row) const {
  // The first entry whose condition holds wins, in table order; the fixed bounds apply only when
  // none holds.
  for (const auto& l : row.limits_when) {
    if (l.condition(*this)) return {l.min, l.max};
  }
  return {row.min, row.max};
}

std::vector<std::int64_t> ParameterStore::ValuesOf(const ParameterRow& row) const {
  std::vector<std::int64_t> values = row.values;
  for (const auto& group : row.values_when) {
    // Each group that holds adds its entries after the fixed ones, so a value may appear more than
    // once, which the lookup does not mind.
    if (group.condition(*this)) values.insert(values.end(), group.values.begin(), group.values.end());
  }
  return values;
}

std::uint8_t ParameterStore::CheckValue(const ParameterRow& row, const Variant& value) const {
  switch (row.type.code) {
    case hart::kEnumerated: {
      const auto values = ValuesOf(row);
      if (std::find(values.begin(), values.end(), value.AsInt()) != values.end()) return 0;
      // Writing back the value it holds is no change: a signal-type action
      // writes an input's range after switching the input off.
      return value.AsInt() == Integer(row.name) ? 0 : kInvalidSelection;
    }
    // Any set bit outside `bits` is refused: with bits 0x05, the value 0x06 sets 0x02 and gives 2.
    case hart::kBitEnumerated: return (value.AsInt() & ~row.bits) == 0 ? 0 : kInvalidSelection;
    case hart::kFloat:
    case hart::kDouble:
    case hart::kSigned:
    case hart::kUnsigned: break;
    // Texts, dates and other types are not checked here.
    default: return 0;
  }
  const bool single = row.type.code == hart::kFloat;
  const double v = value.AsDouble();
  // Not a number and the infinities give 2 before any limit is compared.
  if (!std::isfinite(v)) return kInvalidSelection;
  // Limits compare in the parameter's own precision: 999.9 as a float is
  // the limit 999.9 of a float parameter.
  auto above = [&](double limit) {
    return single ? static_cast<float>(v) > static_cast<float>(limit) : v > limit;
  };
  auto below = [&](double limit) {
    return single ? static_cast<float>(v) < static_cast<float>(limit) : v < limit;
  };
  const Limits limits = LimitsOf(row);
  // The maximum is checked first, but Parse keeps fixed and conditional bounds in order, so at
  // most one of the two can fail.
  if (limits.max && above(*limits.max)) return kTooLarge;
  if (limits.min && below(*limits.min)) return kTooSmall;
  return 0;
}

}  // namespace device
