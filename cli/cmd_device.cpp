// ddhost read / write / identify: one parameter, or the device's identity.
#include <iostream>

#include "cli/cli.h"
#include "cli/identity_view.h"
#include "host/command_link.h"
#include "host/jobs.h"

namespace cli {
namespace {

// Options of read, write and identify. Each subcommand gets its own instance, so options given to
// one never reach another. Only write fills `value`.
struct DeviceOptions {
  bool json = false;
  std::vector<std::string> sets;
  std::vector<std::string> device_sets;
  std::string name;
  std::string value;
};

void AddCommon(CLI::App* cmd, DeviceOptions& o) {
  cmd->add_flag("--json", o.json, "Print one JSON document");
  cmd->add_option("--set", o.sets, "Assign a host variable first: NAME=VALUE (repeatable)");
  cmd->add_option("--device-set", o.device_sets,
                  "Assign a parameter or identity value inside the simulated device first: NAME=VALUE "
                  "(repeatable)");
}

// Device status for a JSON document. A negative status (Identify starts from -1) becomes null; any
// other is the raw value together with its words.
host::Json Status(int status) {
  if (status < 0) return nullptr;
  return {{"value", status}, {"bits", host::DeviceStatusWords(status)}};
}

// Notes go to standard error, keeping standard output for the value line. The status line appears
// only when DeviceStatusWords returns at least one word.
void PrintNotes(const std::vector<std::string>& notes, int status) {
  for (const auto& n : notes) std::cerr << "note: " << n << '\n';
  const auto words = host::DeviceStatusWords(status);
  if (!words.empty()) {
    std::string line;
    for (const auto& w : words) line += (line.empty() ? "" : ", ") + w;
    std::cerr << "note: the device reports: " << line << '\n';
  }
}

// Shared body of read and write; `write` chooses command 171 over 170 and opens the audit log.
int Parameter(const GlobalOptions& options, const DeviceOptions& o, bool write) {
  Job job(options, o.sets, o.device_sets);
  // The name is resolved first, so a bad name fails as usage before any audit log is opened or
  // anything is sent.
  const std::string name = VariableNamed(job.host(), o.name);
  // Only write opens the audit log, because read puts no value into the device.
  if (write) job.Audit("write");
  host::ParameterResult r;
  // On a JobFailure with --json, a failure document is printed with the host's response_code, or
  // null when the host holds none, and the failure is rethrown. Guard then sets the exit status,
  // and prints no second document because one was printed already.
  try {
    r = write ? host::WriteParameter(*job.jobs, name, o.value) : host::ReadParameter(*job.jobs, name);
  } catch (const host::JobFailure& e) {
    if (o.json) {
      const auto code = job.host().GetValue("response_code");
      PrintJson({{"name", name}, {"ok", false}, {"error", e.what()},
                 {"response_code", code.IsEmpty() ? host::Json(nullptr) : host::Json(code.AsInt())}});
    }
    throw;
  }
  // The device took the value; whether its record was kept decides the
  // outcome, so it is known before anything is printed.
  const auto lost = job.CloseAudit();
  if (o.json) {
    host::Json doc = {{"name", name}, {"label", host::LabelOf(job.host(), name)}, {"index", r.index},
                      {"ok", !lost}, {"response_code", r.response_code}};
    const host::Json fields = r.shown.ToJson();
    // The shown value's fields are merged into the top level. A field with the same key as an
    // earlier entry replaces it.
    for (const auto& [k, v] : fields.items()) doc[k] = v;
    doc["device_status"] = Status(r.device_status);
    doc["notes"] = r.notes;
    if (lost) doc["error"] = *lost;
    PrintJson(doc);
  } else {
    std::cout << r.shown.Line(name) << '\n';
    PrintNotes(r.notes, r.device_status);
  }
  // Thrown only after printing, so the document already carries the lost record as its "error",
  // and the exit status is still a failure.
  if (lost) throw JobError(*lost);
  return kExitOk;
}

// Reads the identity through the host's command link directly, not through a parameter job.
int Identify(const GlobalOptions& options, const DeviceOptions& o) {
  Job job(options, o.sets, o.device_sets);
  host::Host& host = job.host();
  host::HostValues values(host);
  host::Json doc = {{"values", host::Json::object()}, {"texts", host::Json::object()}};
  std::vector<std::string> notes;
  std::vector<std::string> lines;
  int status = -1;
  // Command 0 runs first, then command 13. A failure of either stops the job with a JobError
  // naming the command. `status` keeps the last command's device status.
  for (int number : {0, 13}) {
    const auto outcome = host.command_link()->Send(number, values);
    notes.insert(notes.end(), outcome.notes.begin(), outcome.notes.end());
    if (!outcome.ok) throw JobError("identify: command " + std::to_string(number) + ": " + outcome.message);
    status = outcome.device_status;
    for (const auto& stored : outcome.stored) {
      const std::string name(stored);
      // response_code is skipped, and so is any name an earlier command already stored, so each
      // variable is shown once, as command 0 gave it.
      if (name == "response_code" || doc["values"].contains(name)) continue;
      const auto shown = host::Show(host, name);
      doc["values"][name] = shown.value;
      if (shown.description) doc["texts"][name] = *shown.description;
      lines.push_back(shown.Line(name));
    }
  }
  // Extra identity lines come only from a HART command link that holds an identity; any other link
  // adds none.
  if (auto* link = dynamic_cast<host::HartCommandLink*>(host.command_link()); link && link->identity()) {
    ShowIdentity(*link->identity(), doc, lines);
  }
  doc["device_status"] = Status(status);
  doc["notes"] = notes;
  if (o.json) {
    PrintJson(doc);
  } else {
    for (const auto& l : lines) std::cout << l << '\n';
    PrintNotes(notes, status);
  }
  return kExitOk;
}

const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto read_opts = std::make_shared<DeviceOptions>();
  auto* read = app.add_subcommand(
      "read",
      "Read one device parameter with command 170 under its parameter index and show it with its "
      "display format, unit and enumeration text");
  read->add_option("NAME", read_opts->name, "Parameter: its name (Param_AI_Unit_0) or its label in any language (\"Unit\", \"Einheit\")")->required();
  AddCommon(read, *read_opts);
  read->callback([&options, read_opts] {
    // With --json, Guard also prints {"error": TEXT} on standard output, unless Parameter already
    // printed its failure document.
    options.exit_code = Guard([&] { return Parameter(options, *read_opts, false); }, read_opts->json);
  });

  auto write_opts = std::make_shared<DeviceOptions>();
  auto* write = app.add_subcommand(
      "write",
      "Write one device parameter with command 171 under its parameter index and show the value the "
      "device took. The value is checked first (type, limits, entries, length) and refused, with nothing "
      "sent, when the module shows the parameter read only or not in use under the device's settings");
  write->add_option("NAME", write_opts->name, "Parameter: its name (Param_AI_Unit_0) or its label in any language (\"Unit\", \"Einheit\")")->required();
  write->add_option("VALUE", write_opts->value,
                    "New value: text exactly as typed for a text parameter; a number; or an enumeration "
                    "entry's value or text in any of the module's languages")
      ->required();
  AddCommon(write, *write_opts);
  write->callback([&options, write_opts] {
    options.exit_code = Guard([&] { return Parameter(options, *write_opts, true); }, write_opts->json);
  });

  auto id_opts = std::make_shared<DeviceOptions>();
  auto* identify = app.add_subcommand(
      "identify", "Read the identity of whatever device answers, with commands 0 and 13 (manufacturer, "
                  "model, revisions, device id, tag, descriptor, date) and its status in words");
  AddCommon(identify, *id_opts);
  identify->callback([&options, id_opts] {
    options.exit_code = Guard([&] { return Identify(options, *id_opts); }, id_opts->json);
  });
});

}  // namespace
}  // namespace cli
