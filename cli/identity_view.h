#pragma once
// What `identify` shows of a device's identity where the module's command-0
// layout (written for HART 5) cannot tell it: HART 6 and 7 carry an expanded
// device type in bytes 1-2, HART 7 its 16-bit manufacturer code in bytes
// 17-18. The host's own decoding by universal revision takes their place.
#include <string>
#include <vector>

#include "host/describe.h"
#include "host/identity.h"

namespace cli {

// Rewrites the lines ("NAME = TEXT") and the document's values and texts of
// manufacturer, device type and device id; adds "identity" to the document.
void ShowIdentity(const host::DeviceIdentity& identity, host::Json& doc, std::vector<std::string>& lines);

}  // namespace cli
