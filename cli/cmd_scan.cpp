// ddhost scan: which devices answer on the line, at which polling address.
#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "cli/cli.h"
#include "host/command_link.h"
#include "host/describe.h"
#include "host/scan.h"

namespace cli {
namespace {

// The default range is 0 to 15. The option checks limit both ends to 0 to 63 when parsing.
struct ScanCommandOptions {
  int from = 0;
  int to = 15;
  bool json = false;
  std::vector<std::string> device_sets;
};

std::string Revision(const host::DeviceIdentity& id) { return "HART " + std::to_string(id.universal_revision); }

int Scan(GlobalOptions& options, const ScanCommandOptions& o) {
  // Equal bounds are allowed and scan one address.
  if (o.from > o.to) throw UsageError("--from must not be above --to");
  // The line the session's command link uses, whatever --device names.
  Session session = OpenSession(options);
  // Applied before scanning, so a simulated device answers with the assigned identity.
  ApplyDeviceSets(session, o.device_sets);
  // Only a HART command link exposes a transport to poll; any other link kind is refused.
  auto* link = dynamic_cast<host::HartCommandLink*>(session.host->command_link());
  if (!link) throw JobError("scan needs a HART line to the device");
  hart::Transport& line = link->transport();
  host::ScanOptions scan;
  scan.from = o.from;
  scan.to = o.to;
  // Seconds become rounded milliseconds, e.g. 0.25 gives 250. A timeout of zero or less keeps the
  // scan's own wait.
  if (options.timeout > 0) scan.wait = std::chrono::milliseconds(std::lround(options.timeout * 1000.0));
  host::ScanResult found;
  try {
    found = host::Scan(line, scan);
  } catch (const std::exception& e) {
    // Every exception from the scan becomes a JobError with a "scan:" prefix.
    throw JobError("scan: " + std::string(e.what()));
  }
  const std::string range = std::to_string(o.from) + "-" + std::to_string(o.to);
  // Known before anything is printed: the one document carries it.
  const std::string nothing =
      found.devices.empty() ? "no device answered at polling addresses " + range : std::string();
  if (o.json) {
    host::Json doc = {{"devices", host::Json::array()}, {"notes", found.notes}};
    for (const auto& d : found.devices) {
      host::Json j = {{"polling_address", d.polling_address}};
      const auto identity = d.identity.ToJson();
      // Identity fields are merged flat next to polling_address, not nested.
      for (const auto& [k, v] : identity.items()) j[k] = v;
      // A device without a tag gets JSON null.
      j["tag"] = d.tag ? host::Json(*d.tag) : host::Json();
      doc["devices"].push_back(j);
    }
    if (!nothing.empty()) doc["error"] = nothing;
    PrintJson(doc);
  } else {
    std::ostringstream table;
    // setw applies only to the next insertion, so each column sets its own width. The last column,
    // tag, is left unpadded.
    table << std::left << std::setw(9) << "address" << std::setw(14) << "manufacturer" << std::setw(20)
          << "device type" << std::setw(11) << "device id" << std::setw(10) << "revision"
          << "tag\n";
    for (const auto& d : found.devices) {
      table << std::setw(9) << d.polling_address << std::setw(14) << d.identity.ManufacturerName() << std::setw(20)
            << d.identity.DeviceTypeName() << std::setw(11) << d.identity.DeviceIdHex() << std::setw(10)
            << Revision(d.identity) << d.tag.value_or("") << '\n';
    }
    std::cout << table.str();
    // In text mode notes go to stderr; in JSON mode they are inside the document.
    for (const auto& n : found.notes) std::cerr << "note: " << n << '\n';
  }
  // Thrown after the table or document is printed, so an empty scan still shows its header and
  // notes.
  if (!nothing.empty()) throw JobError(nothing);
  return kExitOk;
}

const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto opts = std::make_shared<ScanCommandOptions>();
  auto* cmd = app.add_subcommand(
      "scan",
      "Poll the line's addresses with command 0 and list the devices that answer: address, manufacturer, "
      "device type, device id, universal revision and tag (exit 1 when none answers)");
  cmd->add_option("--from", opts->from, "First polling address")->check(CLI::Range(0, 63))->capture_default_str();
  cmd->add_option("--to", opts->to, "Last polling address (63 for every one)")
      ->check(CLI::Range(0, 63))
      ->capture_default_str();
  cmd->add_flag("--json", opts->json, "Print one JSON document");
  cmd->add_option("--device-set", opts->device_sets,
                  "Assign a parameter or identity value inside the simulated device first: NAME=VALUE "
                  "(repeatable)");
  cmd->callback([&options, opts] { options.exit_code = Guard([&] { return Scan(options, *opts); }); });
});

}  // namespace
}  // namespace cli
