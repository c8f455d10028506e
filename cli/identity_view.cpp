/*
 * Patches what `identify` prints with identity fields decoded by the host from a DeviceIdentity.
 * It writes into both outputs: the document's "values" and "texts" maps and the "NAME = TEXT"
 * lines. Replace rewrites an existing line in place, so the order stays as it was, and it appends
 * a line only when the name is not there yet.
 */
#include "cli/identity_view.h"

#include <cstdio>

namespace cli {
namespace {

std::string HexNumber(int value) {
  char buf[16];
  // The value is shown as four or more upper-case hex digits, e.g. 4660 becomes "0x1234".
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(value));
  return buf;
}

void Replace(std::vector<std::string>& lines, const std::string& name, const std::string& line) {
  for (auto& l : lines) {
    // rfind with position 0 is a prefix test: a line counts only if it starts with "NAME = ".
    if (l.rfind(name + " = ", 0) == 0) {
      l = line;
      return;
    }
  }
  lines.push_back(line);
}

}  // namespace

void ShowIdentity(const host::DeviceIdentity& id, host::Json& doc, std::vector<std::string>& lines) {
  auto& values = doc["values"];
  auto& texts = doc["texts"];
  values["manufacturer_id"] = id.manufacturer_id;
  texts["manufacturer_id"] = id.ManufacturerName();
  Replace(lines, "manufacturer_id",
          "manufacturer_id = " + std::to_string(id.manufacturer_id) + " (" + id.ManufacturerName() + ")");
  if (id.expanded_device_type) {
    // When an expanded device type is known, it takes the place of device_type in values, texts
    // and the line.
    values.erase("device_type");
    texts.erase("device_type");
    values["expanded_device_type"] = *id.expanded_device_type;
    texts["expanded_device_type"] = id.DeviceTypeName();
    Replace(lines, "device_type",
            "expanded_device_type = " + HexNumber(*id.expanded_device_type) + " (" + id.DeviceTypeName() + ")");
  } else {
    texts["device_type"] = id.DeviceTypeName();
    Replace(lines, "device_type", "device_type = " + std::to_string(id.device_type) + " (" + id.DeviceTypeName() + ")");
  }
  values["universal_revision"] = id.universal_revision;
  Replace(lines, "universal_revision", "universal_revision = " + std::to_string(id.universal_revision));
  // Only the line is rewritten for device_id, in decimal with its hex form; the values and texts
  // maps are left alone for it.
  Replace(lines, "device_id", "device_id = " + std::to_string(id.device_id) + " (0x" + id.DeviceIdHex() + ")");
  doc["identity"] = host::Json::parse(id.ToJson().dump());
}

}  // namespace cli
