#pragma once
// Whether the connected device is the maker and model the module describes.
//
// The module's command 0 stores reply bytes 1 and 2 in manufacturer_id and
// device_type whatever the device's universal revision, but from HART 6 on
// those bytes are the expanded device type, and HART 7 names the maker in
// bytes 17-18. The check therefore reads the identity from the reply's own
// bytes, laid out by the universal revision the device reports, and only
// where the link cannot tell them falls back to the module's values.
#include <cstdint>
#include <optional>
#include <string>

#include "host/host.h"
#include "host/identity.h"
#include "host/link.h"

namespace host {

// The connected device in the module's terms: its maker and its one-byte
// device type (from HART 6 on, the low byte of the expanded device type),
// as a dataset names them.
struct DeviceModel {
  std::int64_t manufacturer_id = 0;
  std::int64_t device_type = 0;
};

// The identity of the device's last command-0 (or command-11) reply as the
// host's link decoded it from the reply's bytes; where the link keeps no
// such reply, the values the module's command 0 stored in `values` (read as
// HART 5 lays them out).
DeviceIdentity ReportedIdentity(Host& host, CommandValues& values);

// The reason, one sentence, when `found` is not the maker and model the
// module names as the only entries of its manufacturer_id and device_type
// enumerations; nullopt when it is.
std::optional<std::string> CheckIdentityOf(Host& host, const DeviceIdentity& found);

// The same for the device whose command-0 reply the host holds.
std::optional<std::string> CheckConnectedDevice(Host& host);

// Command 0 with its reply kept aside (the host's values stay as they are),
// then the check: for a job that must not take the device's identity into
// the values it reports (a method run). "cannot reach the device: ..." when
// command 0 gets no good answer.
std::optional<std::string> IdentifyAndCheck(Host& host);

// The model of the device whose command-0 reply the host holds.
DeviceModel ConnectedModel(Host& host);

}  // namespace host
