/*
 * Compares the identity a device reports with the enumerations the module gives for
 * manufacturer_id and device_type. ReportedIdentity takes the identity the link decoded, falling
 * back to the host's values. OtherModelOf builds the "reports" and "describes" texts for a
 * mismatch, and CheckIdentityOf turns them into the refusal message. CheckingLink sends command 0
 * once, before the first command it forwards, and afterwards either refuses every command or
 * passes each one on to the inner link. ConnectedModel reduces the identity to a manufacturer and
 * a one-byte device type.
 */
#include "host/identity_check.h"

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "host/command_link.h"
#include "host/localized_text.h"
#include "host/objects.h"

namespace host {
namespace {

// The entries of the module's enumeration of an identity variable: value and
// English text. Empty when the module gives none (nothing to check against).
std::vector<std::pair<std::int64_t, std::string>> Described(Host& host, const char* name) {
  std::vector<std::pair<std::int64_t, std::string>> out;
  // ComputeVariable builds and computes a fresh object on every call, so each check asks the
  // module again.
  auto attrs = host.ComputeVariable(name);
  auto spec = attrs ? std::dynamic_pointer_cast<TypeSpec>(attrs->spec) : nullptr;
  if (!spec) return out;
  // Each enumeration entry keeps its value and its description resolved in "en".
  for (const auto& [value, entry] : spec->enums) out.emplace_back(value, ResolveText(entry->Description(), "en"));
  return out;
}

std::string Hex4(std::int64_t value) {
  char buf[16];
  // Only the low 16 bits are printed, as four uppercase digits: 0xE1A3 prints as "0xE1A3".
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(value & 0xFFFF));
  return buf;
}

}  // namespace

// The fallback fills only three fields and leaves the expanded device type unset, so OtherModelOf
// compares one-byte device types.
DeviceIdentity ReportedIdentity(Host& host, CommandValues& values) {
  if (CommandLink* link = host.command_link()) {
    if (const DeviceIdentity* decoded = link->ReportedIdentity()) return *decoded;
  }
  DeviceIdentity id;
  id.universal_revision = static_cast<int>(values.Get("universal_revision").AsInt());
  id.manufacturer_id = static_cast<int>(values.Get("manufacturer_id").AsInt());
  id.device_type = static_cast<int>(values.Get("device_type").AsInt());
  return id;
}

std::optional<OtherModel> OtherModelOf(Host& host, const DeviceIdentity& found) {
  const auto makers = Described(host, "manufacturer_id");
  const auto types = Described(host, "device_type");
  bool same = true;
  std::string reports, describes;
  // With no manufacturer entries, any manufacturer passes and the texts do not mention one.
  if (!makers.empty()) {
    bool listed = false;
    std::string entries;
    for (const auto& [value, text] : makers) {
      listed = listed || value == found.manufacturer_id;
      // Entries (26, "a") and (30, "b") give "26 (a) or 30 (b)".
      entries += (entries.empty() ? "" : " or ") + std::to_string(value) + " (" + text + ")";
    }
    same = listed;
    reports = "manufacturer " + std::to_string(found.manufacturer_id);
    describes = "manufacturer " + entries;
  }
  if (!types.empty()) {
    bool listed = false;
    std::string entries;
    // Each manufacturer entry is paired with each device-type entry. For example maker 0xE1 with
    // type 0xA3 is listed as 0xE1A3.
    if (found.expanded_device_type) {
      // From HART 6 on the model is the expanded device type: the maker's
      // one-byte code, then the device type.
      for (const auto& [maker, ignored] : makers) {
        for (const auto& [type, text] : types) {
          const std::int64_t expanded = (maker & 0xFF) << 8 | (type & 0xFF);
          listed = listed || expanded == *found.expanded_device_type;
          entries += (entries.empty() ? "" : " or ") + Hex4(expanded) + " (" + text + ")";
        }
      }
      // Without manufacturer entries, no pairs exist, so the expanded type is not checked at all.
      if (!makers.empty()) {
        same = same && listed;
        reports += (reports.empty() ? "" : ", ") + std::string("expanded device type ") +
                   Hex4(*found.expanded_device_type);
        describes += (describes.empty() ? "" : ", ") + std::string("expanded device type ") + entries;
      }
    } else {
      for (const auto& [type, text] : types) {
        listed = listed || type == found.device_type;
        entries += (entries.empty() ? "" : " or ") + std::to_string(type) + " (" + text + ")";
      }
      same = same && listed;
      reports += (reports.empty() ? "" : ", ") + std::string("device type ") + std::to_string(found.device_type);
      describes += (describes.empty() ? "" : ", ") + std::string("device type ") + entries;
    }
  }
  // A mismatch in either field is enough to report a different model.
  if (same) return std::nullopt;
  return OtherModel{reports, describes};
}

// The identity built here has no expanded type, so the device type is compared as one byte.
std::optional<OtherModel> NotDescribed(Host& host, std::int64_t manufacturer_id, std::int64_t device_type) {
  DeviceIdentity found;
  found.manufacturer_id = static_cast<int>(manufacturer_id);
  found.device_type = static_cast<int>(device_type);
  return OtherModelOf(host, found);
}

std::optional<std::string> CheckIdentityOf(Host& host, const DeviceIdentity& found) {
  const auto other = OtherModelOf(host, found);
  if (!other) return std::nullopt;
  return "the connected device is not the one this module describes: it reports " + other->found +
         "; the module describes " + other->described + ". Nothing was read or written";
}

std::optional<std::string> CheckConnectedDevice(Host& host) {
  HostValues values(host);
  return CheckIdentityOf(host, ReportedIdentity(host, values));
}

std::optional<CommandOutcome> CheckingLink::Identify() {
  AsideValues aside(host_);
  // Command 0 goes out with an AsideValues built from the host rather than the caller's values.
  CommandOutcome outcome = inner_->Send(0, aside);
  if (!outcome.ok) {
    // Nothing of command 0's reply is the method's.
    outcome.stored.clear();
    outcome.stored_variables.clear();
    return outcome;
  }
  // Set only after a good reply, so a failed command 0 is tried again before the next command.
  checked_ = true;
  refused_ = CheckIdentityOf(host_, host::ReportedIdentity(host_, aside));
  return std::nullopt;
}

std::optional<std::string> CheckingLink::Check() {
  // The outcome of a failed command 0 is dropped here, and refused_ is returned as it stands.
  if (!checked_) Identify();
  return refused_;
}

CommandOutcome CheckingLink::Send(int number, CommandValues& values) {
  if (!checked_) {
    if (auto failed = Identify()) return *failed;
  }
  // Once refused, each later command returns an outcome carrying only the message and never
  // reaches the inner link.
  if (refused_) {
    CommandOutcome out;
    out.message = *refused_;
    return out;
  }
  return inner_->Send(number, values);
}

DeviceModel ConnectedModel(Host& host) {
  HostValues values(host);
  const DeviceIdentity id = ReportedIdentity(host, values);
  // From HART 6 on, the device type is the low byte of the expanded type, so 0xE1A3 gives 0xA3.
  return {id.manufacturer_id, id.expanded_device_type ? (*id.expanded_device_type & 0xFF) : id.device_type};
}

}  // namespace host
