// ddhost read / write / identify: talking to the device through the host's
// command link, one command at a time.
#include <iostream>
#include <set>

#include "catalog/index_map.h"
#include "cli/cli.h"
#include "cli/identity_view.h"
#include "cli/value_text.h"
#include "device/simulated_quendal.h"
#include "host/command_link.h"

namespace cli {
namespace {

constexpr const char* kIndexVariable = "variable_array_index";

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

std::int64_t IndexOf(host::Host& host, const std::string& name) {
  for (const auto& p : quendal::catalog::kParameterIndexes) {
    if (p.variable == name) return p.index;
  }
  if (!host.FindVariable(name)) throw UsageError("unknown variable: " + name);
  throw UsageError(name + " has no parameter index; the device does not read or write it by index");
}

Session Open(GlobalOptions& options, const DeviceOptions& o) {
  auto session = OpenSession(options);
  ApplySets(*session.host, o.sets);
  ApplyDeviceSets(session, o.device_sets);
  return session;
}

host::Json Notes(const host::CommandOutcome& outcome) {
  host::Json notes = host::Json::array();
  for (const auto& n : outcome.notes) notes.push_back(n);
  return notes;
}

// Reads the parameters that decide how NAME is shown (decimal places, unit
// text, the source that selects them), until no new one turns up.
void ReadParametersBehind(host::Host& host, const std::string& name, std::vector<std::string>& notes) {
  std::set<std::string> done;
  host::HostValues values(host);
  for (int round = 0; round < 4; ++round) {
    bool more = false;
    for (const auto& p : ParametersBehind(host, name)) {
      if (!done.insert(p).second) continue;
      more = true;
      host.SetValue(kIndexVariable, host::Variant(IndexOf(host, p)));
      const auto out = host.command_link()->Send(170, values);
      if (!out.ok) notes.push_back("could not read " + p + " to show " + name + ": " + out.message);
    }
    if (!more) break;
  }
}

// Sends command 170 or 171 for the parameter and reports the result.
int Transfer(GlobalOptions& options, const DeviceOptions& o, bool write) {
  auto session = Open(options, o);
  host::Host& host = *session.host;
  const std::int64_t index = IndexOf(host, o.name);
  host::HostValues values(host);
  // Connecting: the device's identity tells the host its unique address (a
  // failure here shows again, with its reason, in the command that follows).
  host.command_link()->Send(0, values);
  std::vector<std::string> notes;
  if (write) {
    // Enumeration texts and types as the device's configuration has them.
    ReadParametersBehind(host, o.name, notes);
    host.SetValue(o.name, ValueFor(host, o.name, o.value));
  }
  host.SetValue(kIndexVariable, host::Variant(index));
  const auto outcome = host.command_link()->Send(write ? 171 : 170, values);
  host::Json doc = {{"name", o.name}, {"index", index}, {"ok", outcome.ok},
                    {"response_code", outcome.response_code}};
  if (outcome.ok) {
    notes.insert(notes.end(), outcome.notes.begin(), outcome.notes.end());
    ReadParametersBehind(host, o.name, notes);
    const ShownValue shown = Show(host, o.name);
    const host::Json fields = shown.ToJson();
    for (const auto& [k, v] : fields.items()) doc[k] = v;
    doc["notes"] = notes;
    if (o.json) {
      std::cout << doc.dump() << '\n';
    } else {
      std::cout << shown.Line(o.name) << '\n';
      for (const auto& n : notes) std::cerr << "note: " << n << '\n';
    }
    return kExitOk;
  }
  doc["error"] = outcome.message;
  doc["notes"] = Notes(outcome);
  if (o.json) std::cout << doc.dump() << '\n';
  std::string code = outcome.response_code >= 0 ? " (response code " + std::to_string(outcome.response_code) + ")" : "";
  throw JobError((write ? "write " : "read ") + o.name + ": " + outcome.message + code);
}

int Identify(GlobalOptions& options, const DeviceOptions& o) {
  auto session = Open(options, o);
  host::Host& host = *session.host;
  host::HostValues values(host);
  host::Json doc = {{"values", host::Json::object()}, {"texts", host::Json::object()}};
  host::Json notes = host::Json::array();
  std::vector<std::string> lines;
  for (int number : {0, 13}) {
    const auto outcome = host.command_link()->Send(number, values);
    for (const auto& n : outcome.notes) notes.push_back(n);
    if (!outcome.ok) {
      throw JobError("identify: command " + std::to_string(number) + ": " + outcome.message);
    }
    for (const auto& name : outcome.stored) {
      if (name == "response_code" || doc["values"].contains(name)) continue;
      const ShownValue shown = Show(host, name);
      doc["values"][name] = shown.value;
      if (shown.description) doc["texts"][name] = *shown.description;
      lines.push_back(shown.Line(name));
    }
  }
  if (auto* link = dynamic_cast<host::HartCommandLink*>(host.command_link()); link && link->identity()) {
    ShowIdentity(*link->identity(), doc, lines);
  }
  doc["notes"] = notes;
  if (o.json) {
    std::cout << doc.dump() << '\n';
  } else {
    for (const auto& l : lines) std::cout << l << '\n';
    for (const auto& n : notes) std::cerr << "note: " << n.get<std::string>() << '\n';
  }
  return kExitOk;
}

const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto read_opts = std::make_shared<DeviceOptions>();
  auto* read = app.add_subcommand(
      "read",
      "Read one device parameter with command 170 under its parameter index and show it with its "
      "display format, unit and enumeration text");
  read->add_option("NAME", read_opts->name, "Parameter variable, e.g. Param_AI_Unit_0")->required();
  AddCommon(read, *read_opts);
  read->callback([&options, read_opts] {
    options.exit_code = Guard([&] { return Transfer(options, *read_opts, false); });
  });

  auto write_opts = std::make_shared<DeviceOptions>();
  auto* write = app.add_subcommand(
      "write",
      "Write one device parameter with command 171 under its parameter index and show the value the "
      "device took, or the device's response-code text (exit 1)");
  write->add_option("NAME", write_opts->name, "Parameter variable, e.g. Param_AI_Unit_0")->required();
  write->add_option("VALUE", write_opts->value,
                    "New value: a number, a text, or the English text of an enumeration entry")
      ->required();
  AddCommon(write, *write_opts);
  write->callback([&options, write_opts] {
    options.exit_code = Guard([&] { return Transfer(options, *write_opts, true); });
  });

  auto id_opts = std::make_shared<DeviceOptions>();
  auto* identify = app.add_subcommand(
      "identify", "Read the device's identity with commands 0 and 13 (manufacturer, model, revisions, "
                  "device id, tag, descriptor, date)");
  AddCommon(identify, *id_opts);
  identify->callback([&options, id_opts] {
    options.exit_code = Guard([&] { return Identify(options, *id_opts); });
  });
});

}  // namespace
}  // namespace cli
