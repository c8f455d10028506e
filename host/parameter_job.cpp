// One parameter read or written, and whether the module lets it be written.
#include <functional>
#include <set>

#include "hart/data.h"
#include "host/command_link.h"
#include "host/jobs.h"
#include "host/typed_value.h"

namespace host {
namespace {

std::int64_t IndexOf(DeviceJobs& jobs, const std::string& name) {
  auto it = jobs.indexes().find(name);
  if (it != jobs.indexes().end()) return it->second;
  if (!jobs.host().FindVariable(name)) throw ValueError("unknown variable: " + name);
  throw ValueError(name + " has no parameter index; the device does not read or write it by index");
}

bool Hidden(const std::string& name) {
  return name.rfind("loc_", 0) == 0 || name.rfind("__DDC__", 0) == 0 || name.rfind("DDCsingleStorage_", 0) == 0;
}

// The values another setting could take, to see whether it decides.
std::vector<Variant> Alternatives(const TypeSpec& spec) {
  std::vector<Variant> out;
  if (*spec.code == hart::kEnumerated) {
    for (const auto& [value, entry] : spec.enums) out.emplace_back(std::int64_t{value});
  } else {
    out = {Variant(std::int64_t{0}), Variant(std::int64_t{1})};
  }
  return out;
}

// "while Signal type (Param_AI_SignalType_0) is 1 (Current)": the settings
// the module read that decide the outcome, that is, another value of which
// would lift the restriction `forbidden` tests.
std::string Because(Host& host, const std::vector<std::string>& read, const std::function<bool()>& forbidden) {
  std::string out;
  for (const auto& d : read) {
    if (Hidden(d) || !host.FindVariable(d)) continue;
    auto attrs = host.ComputeVariable(d);
    auto* spec = dynamic_cast<TypeSpec*>(attrs->spec.get());
    if (!spec || !spec->code) continue;
    if (*spec->code != hart::kEnumerated && *spec->code != hart::kUnsigned && *spec->code != hart::kSigned) continue;
    const Variant now = host.GetValue(d);
    bool decides = false;
    for (const auto& other : Alternatives(*spec)) {
      if (decides || other.AsInt() == now.AsInt()) continue;
      host.SetValue(d, other);
      decides = !forbidden();
    }
    host.SetValue(d, now);
    if (!decides) continue;
    out += (out.empty() ? " while " : " and ") + LabelOf(host, d) + " (" + d + ") is " + ShowValue(host, d, now).Words();
  }
  return out;
}

bool Dynamic(const Variable& attrs) {
  if (!attrs.klass) return false;
  auto it = attrs.klass->flags.find(9);
  return it != attrs.klass->flags.end() && it->second != 0;
}

ParameterResult Exchange(DeviceJobs& jobs, const std::string& name, bool write) {
  Host& host = jobs.host();
  ParameterResult r;
  r.name = name;
  r.index = IndexOf(jobs, name);
  host.SetValue("variable_array_index", Variant(r.index));
  HostValues values(host);
  const auto outcome = host.command_link()->Send(write ? 171 : 170, values);
  r.response_code = outcome.response_code;
  r.device_status = outcome.device_status;
  r.notes = outcome.notes;
  if (!outcome.ok) {
    const std::string code =
        outcome.response_code >= 0 ? " (response code " + std::to_string(outcome.response_code) + ")" : "";
    throw JobFailure((write ? "write " : "read ") + name + ": " + outcome.message + code);
  }
  return r;
}

}  // namespace

std::optional<std::string> WhyNotWritable(Host& host, const std::string& name) {
  auto attrs = host.ComputeVariable(name);
  const std::string who = LabelOf(host, name) + " (" + name + ")";
  auto invalid = [&] { return host.ComputeVariableValidity(name)->Validity() == 0; };
  auto read_only = [&] { return !host.ComputeVariable(name)->CanWrite(); };
  if (invalid()) return who + " is not used" + Because(host, VariablesBehind(host, name, true), invalid);
  if (read_only()) return who + " is read only" + Because(host, VariablesBehind(host, name, false), read_only);
  // Class 9 marks the values the device changes by itself (measured values,
  // counters, diagnostics): a host never writes them.
  if (Dynamic(*attrs)) return who + " is a value the device measures or keeps by itself; it cannot be written";
  return std::nullopt;
}

void ReadParametersBehind(DeviceJobs& jobs, const std::string& name, std::vector<std::string>& notes) {
  Host& host = jobs.host();
  // What decides NAME, and what decides those in turn (the entries of a
  // signal type follow the installed hardware), read breadth first.
  std::set<std::string> done{name};
  std::vector<std::string> queue{name};
  for (std::size_t at = 0; at < queue.size() && at < 40; ++at) {
    for (bool validity : {false, true}) {
      for (const auto& p : VariablesBehind(host, queue[at], validity)) {
        if (!jobs.indexes().count(p) || !done.insert(p).second) continue;
        const Step step = jobs.Read(p);
        if (step.link_lost) throw JobFailure("read " + p + " (to show " + name + "): " + step.message);
        if (!step.ok) notes.push_back("could not read " + p + " to show " + name + ": " + step.message);
        queue.push_back(p);
      }
    }
  }
}

ParameterResult ReadParameter(DeviceJobs& jobs, const std::string& name) {
  IndexOf(jobs, name);
  if (auto why = jobs.Attach()) throw JobFailure("read " + name + ": " + *why);
  ParameterResult r = Exchange(jobs, name, false);
  ReadParametersBehind(jobs, name, r.notes);
  r.shown = Show(jobs.host(), name);
  return r;
}

ParameterResult WriteParameter(DeviceJobs& jobs, const std::string& name, const std::string& typed) {
  Host& host = jobs.host();
  IndexOf(jobs, name);
  if (auto why = jobs.Attach()) throw JobFailure("write " + name + ": " + *why);
  std::vector<std::string> notes;
  // Enumeration entries, limits and handling as the device's configuration
  // has them, and the value it holds now (what the audit trail shows as old).
  ReadParametersBehind(jobs, name, notes);
  if (const Step now = jobs.Read(name); now.link_lost) throw JobFailure("write " + name + ": " + now.message);
  const Variant value = ReadTyped(host, name, typed);
  if (auto why = CheckForDevice(host, name, value)) throw JobFailure("write " + name + ": " + *why + "; nothing was sent");
  if (auto why = WhyNotWritable(host, name)) throw JobFailure("write " + name + ": " + *why + "; nothing was sent");
  const Variant before = host.GetValue(name);
  host.SetValue(name, value);
  ParameterResult r;
  try {
    r = Exchange(jobs, name, true);
  } catch (...) {
    host.SetValue(name, before);
    throw;
  }
  r.notes.insert(r.notes.begin(), notes.begin(), notes.end());
  ReadParametersBehind(jobs, name, r.notes);
  r.shown = Show(host, name);
  return r;
}

}  // namespace host
