#pragma once
// The device's parameter memory: one value for each parameter index. The
// device learns what a parameter is (type, size, limits, enumeration, who
// may write it) from the device description itself, computed through a
// reference host of its own whose variables hold the device's values, so
// every conditional attribute follows the device's own configuration.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hart/data.h"
#include "host/host.h"

namespace device {

using hostmodel::Variant;

// Response codes of commands 170 and 171.
inline constexpr std::uint8_t kInvalidSelection = 2;
inline constexpr std::uint8_t kTooLarge = 3;
inline constexpr std::uint8_t kTooSmall = 4;
inline constexpr std::uint8_t kTooFewDataBytes = 5;
inline constexpr std::uint8_t kDeviceSpecificError = 6;
inline constexpr std::uint8_t kWriteProtected = 7;
inline constexpr std::uint8_t kAccessRestricted = 16;
inline constexpr std::uint8_t kNotImplemented = 64;

class ParameterStore {
 public:
  explicit ParameterStore(host::LoadedModule& module);

  // The variable of a parameter index; empty when the device has none.
  static std::string NameOf(std::uint16_t index);
  static std::optional<std::uint16_t> IndexOf(const std::string& name);
  static bool IsParameter(const std::string& name) { return IndexOf(name).has_value(); }

  Variant Value(const std::string& name) const;
  double Number(const std::string& name) const { return Value(name).AsDouble(); }
  std::int64_t Integer(const std::string& name) const { return Value(name).AsInt(); }
  // Stores without checks; the value should already have the parameter's type.
  void Put(const std::string& name, const Variant& value);
  std::map<std::string, Variant> All() const;

  // Type code and size from the device description; nullopt when it gives none.
  std::optional<hart::FieldType> Type(const std::string& name);
  // The value in the parameter's own type (float, whole number, text);
  // throws std::invalid_argument when the type cannot hold it.
  Variant Coerce(const std::string& name, const Variant& value);

  // Response code of a write that the device refuses (7 overfill protection,
  // 16 service code or read only), 0 when allowed. A channel that is off
  // does not lock its settings in the device.
  std::uint8_t WriteAccess(const std::string& name);
  // Response code for a value outside what the parameter takes now (2 not
  // in the enumeration and not the value it holds, or not a number; 3 above,
  // 4 below), 0 when fine.
  std::uint8_t CheckValue(const std::string& name, const Variant& value);

 private:
  host::Variable& Compute(const std::string& name);
  bool WritableWith(const std::string& name, const std::vector<std::pair<std::string, Variant>>& with);

  host::Host host_;
  std::map<std::string, std::optional<hart::FieldType>> types_;
  host::Ptr<host::Variable> computed_;
};

}  // namespace device
