#pragma once
// A device's identity as its command-0 reply tells it. The layout follows
// the universal revision the device reports in byte 4:
//
//   HART 5:  manufacturer (byte 1), device type (byte 2)
//   HART 6:  expanded device type (bytes 1-2, its high byte the manufacturer),
//            response preambles, device variables, configuration counter,
//            extended status (bytes 12-16)
//   HART 7:  as HART 6, and the 16-bit manufacturer code (bytes 17-18),
//            private-label distributor (19-20) and device profile (21)
//
// Bytes 3 to 11 are common: request preambles, universal, device and
// software revision, hardware revision and physical signalling, flags and
// the 24-bit device id.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "hart/frame.h"

namespace host {

struct DeviceIdentity {
  int universal_revision = 0;
  int manufacturer_id = 0;
  int device_type = 0;  // HART 5 and 6: one byte; HART 7: the expanded device type
  std::optional<int> expanded_device_type;
  int request_preambles = 0;
  int device_revision = 0;
  int software_revision = 0;
  int hardware_revision = 0;
  int physical_signaling = 0;
  int flags = 0;
  std::uint32_t device_id = 0;
  std::optional<int> response_preambles;
  std::optional<int> device_variables;
  std::optional<int> configuration_counter;
  std::optional<int> extended_status;
  std::optional<int> private_label;
  std::optional<int> device_profile;

  // The long-frame address: bits 0-5 of the manufacturer or expanded device
  // type's high byte, the device type's low byte, the device id.
  hart::Address UniqueAddress() const;
  std::string DeviceIdHex() const;  // "0B2C41"
  std::string ManufacturerName() const;  // "Velmora", or "manufacturer 0x1234"
  std::string DeviceTypeName() const;    // "Quendal", or "device type 0xE1A3"
  nlohmann::ordered_json ToJson() const;
};

struct IdentityResult {
  std::optional<DeviceIdentity> identity;
  std::string error;  // what is wrong with the reply
};

// Decodes a command-0 (or command-11) reply's data after the two status bytes.
IdentityResult DecodeIdentity(hart::ByteSpan payload);

}  // namespace host
