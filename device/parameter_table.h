#pragma once
// What the Quendal's firmware knows of its parameters: for every parameter
// index the variable, its type on the wire, the limits and enumeration
// entries it takes (some depending on the configuration, through the named
// conditions of device/rules.h), who may write it, whether a reset restores
// it, and its factory value; and the identity values of commands 0 and 13.
// The table is data (device/parameter_table.json), built into the program
// and read once.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "device/rules.h"
#include "hart/data.h"
#include "hostmodel/variant.h"

namespace device {

using hostmodel::Variant;

// Who may write a parameter over HART.
enum class Access {
  Writable,
  ReadOnly,  // set by the firmware alone (versions, diagnostics, hardware found)
  Measured,  // live values and min/max memories: the measurement writes them
};

// What locks a writable parameter.
enum class Lock {
  None,
  Overfill,  // locked while the overfill protection is on
  Service,   // open only with the service code, and locked by the overfill protection too
};

struct ValuesWhen {
  std::string when;
  Condition condition = nullptr;
  std::vector<std::int64_t> values;
};

struct LimitsWhen {
  std::string when;
  Condition condition = nullptr;
  double min = 0, max = 0;
};

struct ParameterRow {
  std::uint16_t index = 0;
  std::string name;
  hart::FieldType type;
  Access access = Access::Writable;
  Lock lock = Lock::None;
  // A condition that must hold for a write ("ai1_reset_allowed").
  std::string requires_name;
  Condition requires_condition = nullptr;
  // Limits: the first of `limits_when` that holds, otherwise min and max.
  std::optional<double> min, max;
  std::vector<LimitsWhen> limits_when;
  // Enumerations: `values` always, each of `values_when` while it holds.
  std::vector<std::int64_t> values;
  std::vector<ValuesWhen> values_when;
  // Bit enumerations: the bits it takes.
  std::int64_t bits = 0;
  // Identification, hardware options, live values, memories and command
  // parameters stay as they are when a reset loads a setup.
  bool kept_on_reset = false;
  Variant factory;  // in the parameter's own type
};

struct IdentityRow {
  std::string name;
  hart::FieldType type;
  std::optional<std::int64_t> max;  // below what the type holds
  Variant factory;
};

// A table that does not describe a device the firmware could run.
class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ParameterTable {
 public:
  // Reads and checks a whole table: every row well formed (a type the frame
  // can carry, an enumeration with entries, limits in order, conditions the
  // firmware has, a factory value of its type), no index or name twice.
  // Throws TableError naming the row.
  static ParameterTable Parse(std::string_view json_text);

  const std::vector<ParameterRow>& parameters() const { return parameters_; }
  const std::vector<IdentityRow>& identity() const { return identity_; }
  const ParameterRow* Find(std::string_view name) const;
  const ParameterRow* AtIndex(std::uint16_t index) const;
  const IdentityRow* FindIdentity(std::string_view name) const;
  // Position of the parameter in parameters(); throws std::out_of_range.
  std::size_t Position(std::string_view name) const;

 private:
  std::vector<ParameterRow> parameters_;
  std::vector<IdentityRow> identity_;
  std::map<std::string, std::size_t, std::less<>> by_name_;
  std::map<std::uint16_t, std::size_t> by_index_;
};

// The table built into the firmware, read on first use.
const ParameterTable& Firmware();

// The value in the field's own type (float, whole number, text); the reason
// when the type cannot hold it.
std::optional<std::string> InType(const hart::FieldType& type, const Variant& value, Variant& typed);

}  // namespace device
