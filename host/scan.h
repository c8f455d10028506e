#pragma once
// Finding devices on a line: every polling address in a range is asked for
// its identity with command 0 (one short try each, since most stay silent),
// and every device that answers for its tag with command 13 by its long address.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "hart/transport.h"
#include "host/identity.h"

namespace host {

struct FoundDevice {
  int polling_address = 0;
  DeviceIdentity identity;
  std::optional<std::string> tag;  // when command 13 answered
};

struct ScanOptions {
  int from = 0;
  int to = 15;
  // The wait for each address; silent addresses cost this once.
  std::chrono::milliseconds wait{500};
};

struct ScanResult {
  std::vector<FoundDevice> devices;
  std::vector<std::string> notes;  // addresses that answered something unusable
};

// Throws hart::TransportError when the line itself fails.
ScanResult Scan(hart::Transport& line, const ScanOptions& options);

}  // namespace host
