// One value edited as a user does.
#include "host/jobs.h"
#include "host/typed_value.h"

namespace host {
namespace {

// Unlike the diff's comparison, numbers are compared as exact doubles. Two empty values count as
// the same, while text against a number or empty is a change.
bool SameValue(const Variant& a, const Variant& b) {
  if (a == b) return true;
  if (a.IsText() || b.IsText() || a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  return a.AsDouble() == b.AsDouble();
}

// Every registered variable's current value, or only those whose names are keys of `only` when it
// is given.
std::map<std::string, Variant> Snapshot(Host& host, const std::map<std::string, std::int64_t>* only) {
  std::map<std::string, Variant> out;
  for (const auto& item : host.registry().items) {
    auto v = std::dynamic_pointer_cast<Variable>(item);
    if (v && (!only || only->count(v->name()))) out[v->name()] = v->value;
  }
  return out;
}

// An empty string when no step failed. EditValue relies on that to decide whether to report an
// action failure.
std::string FailedStepText(const MethodRuntime& runtime) {
  const auto& f = runtime.first_failure();
  return f ? f->method + " stopped at " + f->operation + ": " + f->reason : std::string();
}

}  // namespace

EditResult EditValue(DeviceJobs& jobs, const std::string& name, const std::string& typed, bool online) {
  Host& host = jobs.host();
  if (!host.FindVariable(name)) throw ValueError("unknown variable: " + name);
  EditResult result;
  // Online, any failed attach or upload step throws before anything is written. ClearTrace runs
  // afterwards, so the first failure read later belongs to the edit's own actions.
  if (online) {
    if (auto why = jobs.Attach()) throw JobFailure("edit " + name + ": " + *why);
    // The actions and the checks read related values: the device's configuration first.
    const auto upload = jobs.Upload();
    if (upload.refused()) throw JobFailure("edit " + name + ": cannot read the device's configuration: " + upload.RefusalText());
    for (const auto& s : upload.steps) {
      if (!s.ok) {
        throw JobFailure("edit " + name + ": cannot read the device's configuration: " + s.variable + ": " +
                         s.message + "; nothing was written");
      }
    }
    jobs.runtime().ClearTrace();
  } else {
    host.SetValue("loc_isOnline", Variant(std::int64_t{0}));
  }
  const Variant value = ReadTyped(host, name, typed);
  // The value is parsed and checked before any snapshot or write, so a rejected value leaves the
  // host untouched.
  if (auto why = CheckForDevice(host, name, value)) throw JobFailure("edit " + name + ": " + *why + "; nothing was changed");
  if (auto why = WhyNotWritable(host, name)) throw JobFailure("edit " + name + ": " + *why + "; nothing was changed");

  const auto before = Snapshot(host, online ? &jobs.indexes() : nullptr);
  // Old values are shown as they read before the edit: in the unit and
  // format of that moment, which the edit's actions may change.
  std::map<std::string, ShownValue> shown_before;
  for (const auto& [n, was] : before) shown_before.emplace(n, ShowValue(host, n, was));
  const Step step = jobs.Edit(name, value, online);
  // On refusal the edited variable is restored to its earlier value, or to empty if it was not in
  // the snapshot. A response code is appended only when it is 0 or more.
  if (!step.ok) {
    host.SetValue(name, before.count(name) ? before.at(name) : Variant());
    std::string code = step.response_code >= 0 ? " (response code " + std::to_string(step.response_code) + ")" : "";
    throw JobFailure("edit " + name + ": the device refused it: " + step.message + code + "; nothing was changed");
  }
  const std::string action_failure = FailedStepText(jobs.runtime());
  // Each variable that changed compared with the snapshot is a candidate. Online it is read back
  // from the device; a failed read becomes a note and is left out of changes, and a value that
  // reads back unchanged is dropped.
  for (const auto& [n, old] : Snapshot(host, online ? &jobs.indexes() : nullptr)) {
    const Variant was = before.count(n) ? before.at(n) : Variant();
    if (SameValue(was, old)) continue;
    Variant now = old;
    if (online) {
      // What the device holds now, not what the host meant to write.
      const Step back = jobs.Read(n);
      if (!back.ok) {
        result.notes.push_back("could not read " + n + " back: " + back.message);
        continue;
      }
      now = host.GetValue(n);
      if (SameValue(was, now)) continue;
    }
    result.changes.push_back({n, LabelOf(host, n),
                              shown_before.count(n) ? shown_before.at(n) : ShowValue(host, n, was),
                              ShowValue(host, n, now)});
  }
  // The changes stay in the result even so, and `failed` is set alongside the note.
  if (!action_failure.empty()) {
    result.notes.push_back("the edit's actions did not complete: " + action_failure);
    result.failed = "edit " + name + ": the value was written, but " + action_failure +
                    "; check the changes listed";
  }
  return result;
}

}  // namespace host
