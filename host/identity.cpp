/*
 * Turns the data bytes of an identity reply into a DeviceIdentity, picking the layout from the
 * universal revision in byte 4. Fields past the twelve common bytes are filled only when the reply
 * is long enough, so a short HART 6 or 7 reply still decodes, just without its optional fields.
 * DeviceIdentity then offers derived views: the long-frame address, the hex device id, names from
 * two small built-in tables with a hex fallback, and JSON.
 */
#include "host/identity.h"

#include <cstdio>

#include "hart/data.h"

namespace host {
namespace {

constexpr std::size_t kCommonSize = 12;  // bytes 0-11, every revision
constexpr std::size_t kHart6Size = 17;   // bytes 0-16
constexpr std::size_t kHart7Size = 22;   // bytes 0-21

struct KnownType {
  int manufacturer;
  int device_type;  // one byte, or the expanded device type
  const char* name;
};
constexpr struct {
  int id;
  const char* name;
} kManufacturers[] = {{0xF3, "Velmora"}};
constexpr KnownType kDeviceTypes[] = {{0xF3, 0xA9, "Quendal"}, {0xF3, 0xF3A9, "Quendal"}};

// The width is a minimum and the digits are uppercase. For example 0xABC with 6 digits gives
// "000ABC"; a wider value prints all of its digits.
std::string HexText(unsigned value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, value);
  return buf;
}

}  // namespace

IdentityResult DecodeIdentity(hart::ByteSpan p) {
  IdentityResult r;
  // A failed decode leaves `identity` empty and says why in `error`.
  if (p.size() < kCommonSize) {
    r.error = "the identity reply has " + std::to_string(p.size()) + " data bytes, fewer than " +
              std::to_string(kCommonSize);
    return r;
  }
  if (p[0] != 254) {
    r.error = "the identity reply does not start with 254 (it starts with " + std::to_string(p[0]) + ")";
    return r;
  }
  DeviceIdentity id;
  id.universal_revision = p[4];
  id.request_preambles = p[3];
  id.device_revision = p[5];
  id.software_revision = p[6];
  // Byte 7 packs two fields: the top five bits are the hardware revision and the low three the
  // physical signalling. For example 0x2C gives hardware revision 5 and signalling 4.
  id.hardware_revision = p[7] >> 3;
  id.physical_signaling = p[7] & 0x07;
  id.flags = p[8];
  // Bytes 9 to 11 form one 24-bit number.
  id.device_id = static_cast<std::uint32_t>(hart::GetUnsigned(p.subspan(9, 3)));
  if (id.universal_revision < 6) {
    id.manufacturer_id = p[1];
    id.device_type = p[2];
  } else {
    // Byte 1 is the high byte and byte 2 the low byte, so 0xE1 and 0xA3 give 0xE1A3.
    const int expanded = p[1] << 8 | p[2];
    id.expanded_device_type = expanded;
    // With fewer than 17 bytes, these fields stay unset and are left out of ToJson.
    if (p.size() >= kHart6Size) {
      id.response_preambles = p[12];
      id.device_variables = p[13];
      id.configuration_counter = p[14] << 8 | p[15];
      id.extended_status = p[16];
    }
    if (id.universal_revision >= 7 && p.size() >= kHart7Size) {
      id.manufacturer_id = p[17] << 8 | p[18];
      id.private_label = p[19] << 8 | p[20];
      id.device_profile = p[21];
      id.device_type = expanded;
    } else {
      // HART 6: the expanded device type's high byte is the manufacturer.
      id.manufacturer_id = p[1];
      // A revision-7 reply too short for bytes 17 to 21 still takes the whole expanded value as
      // its device type, but its manufacturer comes from byte 1.
      id.device_type = id.universal_revision >= 7 ? expanded : p[2];
    }
  }
  r.identity = id;
  return r;
}

hart::Address DeviceIdentity::UniqueAddress() const {
  // Only the low six bits of the high byte are kept. For example, expanded type 0xE1A3 gives 0x21
  // and 0xA3.
  const int high = expanded_device_type ? (*expanded_device_type >> 8) : manufacturer_id;
  const int low = expanded_device_type ? (*expanded_device_type & 0xFF) : device_type;
  return hart::Address::Unique(static_cast<std::uint8_t>(high & 0x3F), static_cast<std::uint8_t>(low), device_id);
}

std::string DeviceIdentity::DeviceIdHex() const { return HexText(device_id, 6); }

std::string DeviceIdentity::ManufacturerName() const {
  for (const auto& m : kManufacturers) {
    if (m.id == manufacturer_id) return m.name;
  }
  // A code above 0xFF prints four hex digits and any other two, so 0x1A gives "manufacturer 0x1A".
  return "manufacturer 0x" + HexText(static_cast<unsigned>(manufacturer_id), manufacturer_id > 0xFF ? 4 : 2);
}

std::string DeviceIdentity::DeviceTypeName() const {
  // Both the manufacturer and the device type must match. The table lists a model under both its
  // one-byte and its expanded type, so both the HART 5/6 and the HART 7 form of device_type are
  // found.
  for (const auto& t : kDeviceTypes) {
    if (t.manufacturer == manufacturer_id && t.device_type == device_type) return t.name;
  }
  return "device type 0x" + HexText(static_cast<unsigned>(device_type), device_type > 0xFF ? 4 : 2);
}

// ordered_json keeps the keys in insertion order. An optional field appears whenever it is set,
// even when its value is zero.
nlohmann::ordered_json DeviceIdentity::ToJson() const {
  nlohmann::ordered_json j;
  j["universal_revision"] = universal_revision;
  j["manufacturer_id"] = manufacturer_id;
  j["manufacturer"] = ManufacturerName();
  j["device_type"] = device_type;
  if (expanded_device_type) j["expanded_device_type"] = *expanded_device_type;
  j["device_type_name"] = DeviceTypeName();
  j["device_id"] = device_id;
  j["device_id_hex"] = DeviceIdHex();
  j["device_revision"] = device_revision;
  j["software_revision"] = software_revision;
  j["hardware_revision"] = hardware_revision;
  j["request_preambles"] = request_preambles;
  if (response_preambles) j["response_preambles"] = *response_preambles;
  if (device_variables) j["device_variables"] = *device_variables;
  if (configuration_counter) j["configuration_counter"] = *configuration_counter;
  if (extended_status) j["extended_status"] = *extended_status;
  if (private_label) j["private_label"] = *private_label;
  if (device_profile) j["device_profile"] = *device_profile;
  return j;
}

}  // namespace host
