#pragma once
// The device's parameter memory: one value for each parameter of the
// firmware's table, and the firmware's checks of a write under the present
// configuration (who may write, which entries and limits apply).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/parameter_table.h"

namespace device {

// Response codes of commands 170 and 171.
inline constexpr std::uint8_t kInvalidSelection = 2;
inline constexpr std::uint8_t kTooLarge = 3;
inline constexpr std::uint8_t kTooSmall = 4;
inline constexpr std::uint8_t kTooFewDataBytes = 5;
inline constexpr std::uint8_t kDeviceSpecificError = 6;
inline constexpr std::uint8_t kWriteProtected = 7;
inline constexpr std::uint8_t kAccessRestricted = 16;
inline constexpr std::uint8_t kNotImplemented = 64;

struct Limits {
  std::optional<double> min, max;
};

class ParameterStore final : public ParameterReader {
 public:
  // Every parameter at its factory value.
  explicit ParameterStore(const ParameterTable& table = Firmware());

  const ParameterTable& table() const { return table_; }
  // The row of a parameter; nullptr when the firmware has none.
  const ParameterRow* Find(std::string_view name) const { return table_.Find(name); }

  // Throws std::out_of_range for a name the firmware does not have.
  const Variant& Value(std::string_view name) const;
  // The value of a row of table(), without looking up its name.
  const Variant& Value(const ParameterRow& row) const {
    return values_[static_cast<std::size_t>(&row - table_.parameters().data())];
  }
  double Number(std::string_view name) const override { return Value(name).AsDouble(); }
  std::int64_t Integer(std::string_view name) const { return Value(name).AsInt(); }
  // Stores without checks; the value should already have the parameter's type.
  void Put(std::string_view name, const Variant& value);
  std::map<std::string, Variant> All() const;

  // The value in the parameter's own type (float, whole number, text);
  // throws std::invalid_argument when the type cannot hold it.
  Variant Coerce(std::string_view name, const Variant& value) const;

  // Response code of a write that the firmware refuses (16 read only,
  // measured, without the service code or a condition the row requires;
  // 7 while the overfill protection locks it), 0 when allowed.
  std::uint8_t WriteAccess(const ParameterRow& row) const;
  // Response code for a value outside what the parameter takes now (2 not
  // in the enumeration and not the value it holds, or not a number; 3 above,
  // 4 below), 0 when fine.
  std::uint8_t CheckValue(const ParameterRow& row, const Variant& value) const;

  // What the parameter takes under the present configuration.
  Limits LimitsOf(const ParameterRow& row) const;
  std::vector<std::int64_t> ValuesOf(const ParameterRow& row) const;

 private:
  const ParameterTable& table_;
  std::vector<Variant> values_;  // by position in the table
};

}  // namespace device
