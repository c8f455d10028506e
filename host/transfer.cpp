#include "host/transfer.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "host/command_link.h"
#include "host/identity_check.h"
#include "host/localized_text.h"
#include "host/shown_value.h"
#include "host/stop_request.h"

namespace host {
namespace {

constexpr const char* kIndexVariable = "variable_array_index";
constexpr const char* kAbortProcess = "__DDC__abort_process";

// The step the user's stop request left undone.
void MarkStopped(Step& step, const std::string& variable) {
  step.variable = variable;
  step.ok = false;
  step.stopped = true;
  step.message = kStoppedByUser;
}

}  // namespace

std::size_t TransferReport::failures() const {
  std::size_t n = 0;
  for (const auto& s : steps) n += s.ok ? 0 : 1;
  return n;
}

const Step* TransferReport::Stopped() const {
  for (const auto& s : steps) {
    if (s.stopped) return &s;
  }
  return nullptr;
}

const Step* TransferReport::LinkLost() const {
  for (const auto& s : steps) {
    if (s.link_lost) return &s;
  }
  return nullptr;
}

std::map<std::string, std::int64_t> ParameterIndexes(Host& host) {
  std::map<std::string, std::int64_t> out;
  auto array = host.ComputeArray("variable_array_val");
  auto list = std::dynamic_pointer_cast<ArrayElementList>(array->elements);
  if (!list) return out;
  for (const auto& e : list->items) {
    auto element = std::static_pointer_cast<ArrayElement>(e);
    if (element->index && element->ref) out[element->ref->Name()] = *element->index;
  }
  return out;
}

DeviceJobs::DeviceJobs(Host& host, MethodRuntime& runtime)
    : host_(host),
      runtime_(runtime),
      indexes_(ParameterIndexes(host)),
      index_variable_(host.FindVariable(kIndexVariable).get()) {}

std::optional<std::string> DeviceJobs::Connect() {
  if (host_.command_link() == nullptr) return "no device connected";
  HostValues values(host_);
  const auto outcome = host_.command_link()->Send(0, values);
  if (!outcome.ok) return outcome.message;
  runtime_.RunPostReadActions(outcome);
  return std::nullopt;
}

std::optional<std::string> DeviceJobs::CheckIdentity() {
  // What the device's reply says in its own layout, not the module's values:
  // from HART 6 on the module stores the expanded device type's bytes as
  // manufacturer and device type.
  return CheckConnectedDevice(host_);
}

std::optional<std::string> DeviceJobs::Attach() {
  if (auto why = Connect()) {
    // The link may already say that the device could not be reached.
    const std::string prefix = "cannot reach the device: ";
    return why->rfind(prefix, 0) == 0 ? *why : prefix + *why;
  }
  return CheckIdentity();
}

Step DeviceJobs::Read(const std::string& variable) { return Exchange(variable, 170); }
Step DeviceJobs::Write(const std::string& variable) { return Exchange(variable, 171); }

Step DeviceJobs::Exchange(const std::string& variable, int command) {
  auto it = indexes_.find(variable);
  return Exchange(variable, it == indexes_.end() ? -1 : it->second, command);
}

Step DeviceJobs::Exchange(const std::string& variable, std::int64_t index, int command) {
  CommandOutcome outcome;
  Step step;
  Exchange(variable, index, command, outcome, step);
  return step;
}

void DeviceJobs::Exchange(const std::string& variable, std::int64_t index, int command, CommandOutcome& outcome,
                          Step& step) {
  step.variable = variable;
  if (index < 0) return;  // the host's own variable: nothing to send
  step.index = index;
  if (index_variable_) {
    index_variable_->value = Variant(index);
  } else {
    host_.SetValue(kIndexVariable, Variant(index));
  }
  HostValues values(host_);
  host_.command_link()->Send(command, values, outcome);
  step.ok = outcome.ok;
  step.message = outcome.message;
  step.response_code = outcome.response_code;
  step.link_lost = outcome.link_lost;
}

namespace {

// The host's lookups, noting the variables a computation reads; any other
// lookup (an array, a method) makes the result one not to keep.
class ReadNoting final : public hostmodel::Kernel {
 public:
  explicit ReadNoting(Host& host) : host_(host) {}
  Ptr<hostmodel::DDVariable> GetVariable(Ptr<hostmodel::DDItemRef> ref) override {
    auto v = host_.GetVariable(std::move(ref));
    read.push_back(std::static_pointer_cast<Variable>(v));
    return v;
  }
  Ptr<hostmodel::DDArray> GetArray(Ptr<hostmodel::DDItemRef> ref) override {
    other = true;
    return host_.GetArray(std::move(ref));
  }
  Ptr<hostmodel::DDItem> GetArrayElement(Ptr<hostmodel::DDArray> array, const Variant& index) override {
    other = true;
    return host_.GetArrayElement(std::move(array), index);
  }
  Ptr<hostmodel::DDMethod> GetMethod(Ptr<hostmodel::DDItemRef> ref) override {
    other = true;
    return host_.GetMethod(std::move(ref));
  }
  std::vector<Ptr<Variable>> read;
  bool other = false;

 private:
  Host& host_;
};

}  // namespace

std::vector<std::string> DeviceJobs::ComputeMenuVariables(const std::string& menu) {
  return host_.ComputeMenu(menu)->EntryVariables();
}

const std::vector<std::string>& DeviceJobs::MenuVariables(const std::string& menu) {
  return KeptMenuOf(menu).variables;
}

const DeviceJobs::KeptMenu& DeviceJobs::KeptMenuOf(const std::string& menu) {
  auto kept = menus_.find(menu);
  if (kept != menus_.end() && kept->second.kept &&
      std::all_of(kept->second.read.begin(), kept->second.read.end(),
                  [](const auto& r) { return r.first->value == r.second; })) {
    return kept->second;
  }
  auto fresh = std::make_shared<Menu>();
  auto ref = std::make_shared<ItemRef>();
  ref->Set(menu, ItemKind::Menu);
  fresh->SetRef(ref);
  Ptr<hostmodel::DDMenu> obj = fresh;
  ReadNoting kernel(host_);
  const std::size_t logged = host_.errors().texts.size();
  host_.dd().ComputeMenuAttrs(kernel, host_, menu, obj);
  KeptMenu computed;
  computed.variables = fresh->EntryVariables();
  // A computation that looked up more than values, or reported an error,
  // is not kept: the next call computes again.
  computed.kept = !kernel.other && host_.errors().texts.size() == logged;
  for (auto& v : kernel.read) computed.read.emplace_back(v, v->value);
  std::map<std::string_view, std::size_t> first;
  for (const auto& variable : computed.variables) {
    MenuEntry& entry = computed.entries.emplace_back();
    if (auto index = indexes_.find(variable); index != indexes_.end()) entry.index = index->second;
    entry.variable = host_.FindVariable(variable).get();
    entry.first = first.emplace(variable, computed.entries.size() - 1).first->second;
  }
  if (kept == menus_.end()) kept = menus_.emplace(menu, KeptMenu{}).first;
  kept->second = std::move(computed);
  return kept->second;
}

std::vector<std::string> DeviceJobs::Actions(const std::string& variable, int which) {
  auto attrs = host_.ComputeVariable(variable);
  const Ptr<hostmodel::DDRefList>& list =
      which == 0 ? attrs->post_edit : which == 1 ? attrs->post_read : attrs->post_write;
  auto refs = std::dynamic_pointer_cast<RefList>(list);
  return refs ? refs->Names() : std::vector<std::string>{};
}

std::string DeviceJobs::EnumText(const std::string& variable, std::int64_t value) {
  auto attrs = host_.ComputeVariable(variable);
  auto spec = std::dynamic_pointer_cast<TypeSpec>(attrs->spec);
  if (spec) {
    if (auto entry = spec->EnumValue(static_cast<std::int32_t>(value))) {
      return ResolveText(entry->Description(), "en");
    }
  }
  return std::to_string(value);
}

void DeviceJobs::RunHook(const std::string& method, TransferReport& report) {
  // No method assigns 0: the host clears the reason before a hook runs.
  host_.SetValue(kAbortProcess, Variant(std::int64_t{0}));
  runtime_.Execute(method);
  report.abort_reason = host_.GetValue(kAbortProcess).AsInt();
  if (report.abort_reason != 0) report.abort_text = EnumText(kAbortProcess, report.abort_reason);
  // A check that could not be carried out is no check passed.
  if (const auto& failed = runtime_.first_failure(); failed && report.abort_reason == 0) {
    report.check_failure = "the check " + method + " could not be completed: " + failed->operation + ": " +
                           failed->reason;
  }
}

TransferReport DeviceJobs::Upload() {
  TransferReport report;
  RunHook("__DDC__init_upload", report);
  if (report.refused()) return report;
  const KeptMenu& menu = KeptMenuOf("upload_variables");
  const auto& list = menu.variables;
  const auto& entries = menu.entries;
  std::vector<std::size_t> stored;  // entries of the list read without failure
  report.steps.reserve(list.size());
  stored.reserve(list.size());
  CommandOutcome outcome;  // its lists' room serves every read
  for (std::size_t i = 0; i < list.size(); ++i) {
    Step& step = report.steps.emplace_back();
    if (StopRequested()) [[unlikely]] {
      runtime_.StopTaken();
      MarkStopped(step, list[i]);
      break;
    }
    Exchange(list[i], entries[i].index, 170, outcome, step);
    if (step.ok && step.index >= 0) stored.push_back(i);
    const bool lost = step.link_lost;
    Moved("upload", list[i], report.steps.size(), list.size());
    if (lost) break;
  }
  if (progress_) progress_->Finished("upload");
  if (report.LinkLost() || report.Stopped()) return report;
  // A source's post-read action writes the ranges and set points that follow
  // it; run now, they write back what the device holds instead of values the
  // host has not read yet. Each variable's actions run once.
  std::vector<bool> done(list.size());
  for (const std::size_t i : stored) {
    if (done[entries[i].first] || entries[i].variable == nullptr) continue;
    done[entries[i].first] = true;
    runtime_.RunPostReadActions(*entries[i].variable);
  }
  return report;
}

void DeviceJobs::ShowProgress(const char* job, const std::string& item, std::size_t done, std::size_t total) {
  progress_->Progress(job, LabelOf(host_, item) + " [" + item + "]", done, total);
}

TransferReport DeviceJobs::Download() { return DownloadList(nullptr); }
TransferReport DeviceJobs::Download(const std::set<std::string>& only) { return DownloadList(&only); }

TransferReport DeviceJobs::DownloadList(const std::set<std::string>* only) {
  TransferReport report;
  host_.SetValue("Param_Download", Variant(std::int64_t{0}));
  RunHook("__DDC__init_download", report);
  if (report.refused()) {
    // The hook marks the device as being written before its last checks;
    // a refusal after that mark takes the mark back.
    const bool marked = host_.GetValue("Param_Download").AsInt() != 0;
    const bool lost = runtime_.first_failure() && runtime_.first_failure()->link_lost;
    if (marked && !lost) runtime_.Execute("__DDC__post_download");
    return report;
  }
  auto list = MenuVariables("download_variables");
  if (only) std::erase_if(list, [&](const std::string& v) { return !only->count(v); });
  std::size_t done = 0;
  for (const auto& variable : list) {
    ++done;
    if (StopRequested()) [[unlikely]] {
      runtime_.StopTaken();  // the closing step still runs
      MarkStopped(report.steps.emplace_back(), variable);
      break;
    }
    if (!host_.ComputeVariable(variable)->CanWrite()) {
      Step skipped{variable, indexes_.count(variable) ? indexes_[variable] : -1, true, true, "read only"};
      report.steps.push_back(skipped);
      continue;
    }
    report.steps.push_back(Write(variable));
    Moved("download", variable, done, list.size());
    if (!report.steps.back().ok) break;
  }
  if (progress_) progress_->Finished("download");
  if (!report.LinkLost()) runtime_.Execute("__DDC__post_download");
  return report;
}

Step DeviceJobs::Edit(const std::string& variable, const Variant& value, bool online) {
  host_.SetValue(variable, value);
  Step step;
  step.variable = variable;
  if (online) {
    // The device takes the new value first: the actions that follow write
    // parameters that must fit it (a range that fits the new signal type).
    step = Write(variable);
    if (!step.ok) return step;
    if (step.index >= 0) {
      for (const auto& action : Actions(variable, 2)) runtime_.Execute(action);
    }
  }
  for (const auto& action : Actions(variable, 0)) runtime_.Execute(action);
  return step;
}

}  // namespace host
