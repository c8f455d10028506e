// ddhost log: the audit trail of values written into devices, newest last.
#include <iostream>

#include "cli/cli.h"
#include "host/audit_log.h"
#include "host/describe.h"
#include "host/file_io.h"

namespace cli {
namespace {

// Holds the options exactly as typed; ShowLog parses and checks them, so a bad value fails before
// the log file is opened.
struct LogOptions {
  std::string device;
  std::string since;
  bool json = false;
};

// Base 0 lets stoll take decimal, 0x hex or leading-0 octal, so "0x0004D2" gives 1234. The whole
// text must be consumed and the id must not be negative: "12ab" stops after 2 of 4 characters and
// is refused. Any exception from stoll (no digits, out of range) is caught and ends in the same
// UsageError.
std::int64_t DeviceId(const std::string& text) {
  try {
    std::size_t used = 0;
    const long long id = std::stoll(text, &used, 0);
    if (used == text.size() && id >= 0) return id;
  } catch (const std::exception&) {
  }
  throw UsageError("--device takes a device id (a number, e.g. 1234 or 0x0004D2), got '" + text + "'");
}

// A null value prints as "?". Dumping with the replace handler substitutes invalid UTF-8 in
// strings instead of throwing.
std::string Shown(const host::Json& value) {
  if (value.is_null()) return "?";
  return value.dump(-1, ' ', false, host::Json::error_handler_t::replace);
}

// Builds one record as a single line. The label is followed by the raw parameter name in brackets,
// or the name stands alone when there is no label. A missing device id shows as "device ?", and a
// refused write appends the error text.
std::string Line(const host::AuditRecord& r) {
  std::string device = r.device_id ? "device " + std::to_string(*r.device_id) : "device ?";
  if (!r.tag.empty()) device += " (" + r.tag + ")";
  std::string what = r.label.empty() ? r.parameter : r.label + " [" + r.parameter + "]";
  std::string line = r.time + "  " + r.user + "  " + r.job + "  " + device + "  " + what + ": " +
                     Shown(r.old_value) + " \u2192 " + Shown(r.new_value);
  if (!r.unit.empty()) line += " " + r.unit;
  if (!r.ok) line += "  refused: " + r.error;
  return line;
}

int ShowLog(const LogOptions& o) {
  host::AuditFilter filter;
  if (!o.device.empty()) filter.device_id = DeviceId(o.device);
  if (!o.since.empty()) {
    // An age such as 2h is counted back from the current time. An empty result means the text
    // matched neither form.
    filter.since_ms = host::ParseAuditTime(o.since, host::AuditNowMs());
    if (!filter.since_ms) {
      throw UsageError("--since takes a UTC time (2026-12-13, 2026-12-13T14:05) or an age (90s, 30m, 2h, 7d), got '" +
                       o.since + "'");
    }
  }
  const std::string path = host::AuditLog::DefaultPath();
  host::AuditReading reading;
  try {
    reading = host::ReadAuditLog(path, filter);
  } catch (const host::FileError& e) {
    // A file failure becomes a JobError, so it is reported as a job failure rather than a usage
    // error.
    throw JobError(e.what());
  }
  // JSON mode carries the skipped count inside the document and prints no missing-log note. Text
  // mode writes that note to stderr only.
  if (o.json) {
    host::Json records = host::Json::array();
    for (const auto& r : reading.records) records.push_back(r.ToJson());
    std::cout << host::Json{{"log", path}, {"records", records}, {"skipped", reading.skipped}}.dump(
                     -1, ' ', false, host::Json::error_handler_t::replace)
              << '\n';
  } else {
    for (const auto& r : reading.records) std::cout << Line(r) << '\n';
    if (reading.missing) std::cerr << "ddhost: no value has been written yet (no log at " << path << ")\n";
  }
  // Reported on stderr in both modes, so stdout keeps only records or the document.
  if (reading.skipped != 0) {
    std::cerr << "ddhost: " << reading.skipped << " line(s) of " << path
              << " are no complete record (a write cut short) and were left out\n";
  }
  return kExitOk;
}

// Runs during static initialisation. The options live in a shared_ptr captured by the callback, so
// they outlive this lambda until the command runs.
const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto* cmd = app.add_subcommand(
      "log",
      "Show the audit trail: every value ddhost wrote into a device (time, device, parameter, old and new "
      "value, job, user). Kept in $DDHOST_AUDIT_LOG, else ~/.local/state/ddhost/audit.jsonl");
  auto opts = std::make_shared<LogOptions>();
  cmd->add_option("--device", opts->device, "Only this device id");
  cmd->add_option("--since", opts->since, "Only from this UTC time (2026-12-13T14:05) or age (30m, 2h, 7d) on");
  cmd->add_flag("--json", opts->json, "Print one JSON document");
  cmd->callback([&options, opts] { options.exit_code = Guard([&] { return ShowLog(*opts); }); });
});

}  // namespace
}  // namespace cli
