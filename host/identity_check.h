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
#include <memory>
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

// How a maker and model differ from the ones the module describes (the only
// entries it gives manufacturer_id and device_type): what was found and what
// is described, in words; nullopt when they are the same.
struct OtherModel {
  std::string found;
  std::string described;
};
std::optional<OtherModel> OtherModelOf(Host& host, const DeviceIdentity& found);
// The same for a maker and one-byte device type as a dataset names them.
std::optional<OtherModel> NotDescribed(Host& host, std::int64_t manufacturer_id, std::int64_t device_type);

// The reason, one sentence, when `found` is not the maker and model the
// module names as the only entries of its manufacturer_id and device_type
// enumerations; nullopt when it is.
std::optional<std::string> CheckIdentityOf(Host& host, const DeviceIdentity& found);

// The same for the device whose command-0 reply the host holds.
std::optional<std::string> CheckConnectedDevice(Host& host);

// The host's link for a job that sends what a method asks for: no command
// reaches a device that has not been checked. Before the first command it
// sends command 0, its reply kept aside (the host's values stay as they are,
// so a method run reports only what it changed), and checks the device. A
// device that does not answer fails that command as the link would have
// (the method sees the same outcome) and is checked again before the next;
// a device that is not the one the module describes fails every command
// with the reason.
class CheckingLink final : public CommandLink {
 public:
  CheckingLink(Host& host, std::shared_ptr<CommandLink> inner) : host_(host), inner_(std::move(inner)) {}
  CommandOutcome Send(int number, CommandValues& values) override;
  const DeviceIdentity* ReportedIdentity() const override { return inner_->ReportedIdentity(); }
  // Checks now, unless done; the reason when the device was refused (not
  // when it could not be reached).
  std::optional<std::string> Check();

 private:
  // The outcome of command 0 when the device did not answer it.
  std::optional<CommandOutcome> Identify();

  Host& host_;
  std::shared_ptr<CommandLink> inner_;
  bool checked_ = false;
  std::optional<std::string> refused_;
};

// The model of the device whose command-0 reply the host holds.
DeviceModel ConnectedModel(Host& host);

}  // namespace host
