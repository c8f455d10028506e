#pragma once
// Who the device says it is: the values of commands 0 and 13, its polling
// address, the status bits it reports, and the reply of command 0 in the
// layout of the HART revision it implements.
#include <map>
#include <string>
#include <string_view>

#include "device/parameter_table.h"
#include "hart/frame.h"

namespace device {

class Identity {
 public:
  // The factory identity of the table.
  explicit Identity(const ParameterTable& table = Firmware());

  bool Has(std::string_view name) const { return table_.FindIdentity(name) != nullptr; }
  // Throws std::invalid_argument for a name the device does not have.
  const Variant& Get(std::string_view name) const;
  std::int64_t Integer(std::string_view name) const { return Get(name).AsInt(); }
  // Takes the value in the identity value's type; throws std::invalid_argument
  // for an unknown name or a value the type cannot hold.
  void Set(std::string_view name, const Variant& value);
  const std::map<std::string, Variant, std::less<>>& All() const { return values_; }

  // The expanded device type of HART 6 and 7: `expanded_device_type`, or,
  // while that is 0 (and always under HART 5), the manufacturer's code
  // followed by the device type, as devices that grew from HART 5 keep it.
  std::uint16_t ExpandedDeviceType() const;
  // The long-frame address: the expanded device type's low 14 bits and the
  // device id (worked out again whenever a value changes, since every frame
  // the device takes is checked against it).
  hart::Address UniqueAddress() const { return unique_; }

  // The data of command 0 in the layout of `universal_revision`: up to 5
  // the 12 bytes of HART 5, 6 the 17 bytes of HART 6, from 7 the 22 bytes
  // of HART 7.
  hart::Bytes UniqueIdentifier() const;
  // The data of command 13: tag, descriptor, date.
  hart::Bytes TagDescriptorDate() const;

  // A write changed the configuration: the counter that HART 6 and 7 report
  // in command 0 moves on (and wraps).
  void CountConfigurationChange();

 private:
  hart::Address WorkOutUniqueAddress() const;

  const ParameterTable& table_;
  std::map<std::string, Variant, std::less<>> values_;
  hart::Address unique_;
};

}  // namespace device
