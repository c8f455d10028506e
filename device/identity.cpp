/*
 * Keeps the device's identity values by name, starting from the table's factory values, and builds
 * the replies of commands 0 and 13 from them. Set puts each value through the row's wire type and
 * optional maximum before storing it. After every change the long-frame address is worked out
 * again and cached, so UniqueAddress never reads a stale value. Every read goes through Get, which
 * throws std::invalid_argument for a name the device lacks.
 */
#include "device/identity.h"

#include <stdexcept>

namespace device {
namespace {

constexpr std::uint8_t kExpansion = 254;  // first byte of command 0's data since HART 5

}  // namespace

// The values must be filled before the address is worked out, because WorkOutUniqueAddress reads
// them.
Identity::Identity(const ParameterTable& table) : table_(table) {
  for (const auto& id : table.identity()) values_[id.name] = id.factory;
  unique_ = WorkOutUniqueAddress();
}

const Variant& Identity::Get(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end()) {
    throw std::invalid_argument("the device has no identity value " + std::string(name));
  }
  return it->second;
}

void Identity::Set(std::string_view name, const Variant& value) {
  const IdentityRow* id = table_.FindIdentity(name);
  if (id == nullptr) throw std::invalid_argument("the device has no identity value " + std::string(name));
  Variant typed;
  // InType encodes the value for the wire and decodes it again, so `typed` holds exactly what the
  // device would report.
  if (auto why = InType(id->type, value, typed)) throw std::invalid_argument(id->name + ": " + *why);
  // The maximum is compared on the converted value, so it applies to what is stored, not to the
  // text or number passed in.
  if (id->max && typed.AsInt() > *id->max) {
    throw std::invalid_argument(id->name + ": " + value.AsText() + " is above " + std::to_string(*id->max));
  }
  // Stored under the row's own name, the same key the constructor used.
  values_[id->name] = typed;
  unique_ = WorkOutUniqueAddress();
}

std::uint16_t Identity::ExpandedDeviceType() const {
  const auto expanded = Integer("expanded_device_type");
  // Under HART 5, or while expanded_device_type is 0, the type is built from two bytes:
  // manufacturer_id 0x12 and device_type 0x34 give 0x1234.
  if (expanded != 0 && Integer("universal_revision") > 5) {
    return static_cast<std::uint16_t>(expanded);
  }
  return static_cast<std::uint16_t>((Integer("manufacturer_id") & 0xFF) << 8 | (Integer("device_type") & 0xFF));
}

hart::Address Identity::WorkOutUniqueAddress() const {
  const std::uint16_t type = ExpandedDeviceType();
  // The 16-bit type is split into its high and low bytes for Address::Unique.
  return hart::Address::Unique(static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type),
                               static_cast<std::uint32_t>(Integer("device_id")));
}

hart::Bytes Identity::UniqueIdentifier() const {
  const std::int64_t revision = Integer("universal_revision");
  hart::Bytes p;
  auto put = [&](std::string_view name, std::size_t bytes) {
    hart::PutUnsigned(static_cast<std::uint64_t>(Integer(name)), bytes, p);
  };
  p.push_back(kExpansion);
  if (revision <= 5) {
    // HART 5 names the manufacturer in one byte, then the device type.
    p.push_back(static_cast<std::uint8_t>(Integer("manufacturer_id")));
    put("device_type", 1);
  } else {
    hart::PutUnsigned(ExpandedDeviceType(), 2, p);
  }
  put("request_preambles", 1);
  put("universal_revision", 1);
  put("transmitter_revision", 1);
  put("software_revision", 1);
  // One byte holds the hardware revision in its upper five bits and the signalling code in its
  // lower three: revision 2 and code 1 give 0x11.
  p.push_back(static_cast<std::uint8_t>(Integer("hardware_revision") << 3 |
                                        (Integer("physical_signaling_code") & 0x07)));
  put("device_flags", 1);
  put("device_id", 3);
  if (revision <= 5) return p;
  put("response_preambles", 1);
  put("device_variables", 1);
  put("configuration_change_counter", 2);
  put("extended_device_status", 1);
  // Revision 6 stops after the fields HART 6 added; 7 and later go on.
  if (revision == 6) return p;
  put("manufacturer_id", 2);
  put("private_label", 2);
  put("device_profile", 1);
  return p;
}

hart::Bytes Identity::TagDescriptorDate() const {
  hart::Bytes p;
  hart::PutPackedAscii(Get("tag").AsText(), 8, p);
  hart::PutPackedAscii(Get("descriptor").AsText(), 16, p);
  hart::PutDate(Get("date").AsText(), p);
  return p;
}

void Identity::CountConfigurationChange() {
  // The mask wraps the counter: 65535 becomes 0. The address is not worked out again, because the
  // counter has no part in it.
  values_["configuration_change_counter"] = Variant((Integer("configuration_change_counter") + 1) & 0xFFFF);
}

}  // namespace device
