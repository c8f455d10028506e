/*
 * Serves the browser page's requests over one host and its device jobs. It works either online
 * with a device, which the constructor attaches, reads the tag of and uploads from, or offline on
 * a dataset file the constructor loads. Each request that touches the host takes the timed device_
 * mutex through Lock and is refused with 503 when the mutex stays busy; TakeSample only tries the
 * mutex. Refusals are WebRefusal, carrying an HTTP status and a message for the user. Secret
 * variables are blanked in values, changes, audit records, uploads and samples. Online writes go
 * to the audit log, and offline edits go back into the dataset file.
 */
#include "host/web_api.h"

#include <filesystem>
#include <set>

#include "hart/unambiguous_json.h"
#include "host/audit_log.h"
#include "host/audit_trail.h"
#include "host/command_link.h"
#include "host/file_io.h"
#include "host/identity_check.h"
#include "host/jobs.h"
#include "host/localized_text.h"
#include "host/menu_tree.h"
#include "host/png.h"
#include "host/secrets.h"
#include "host/shown_value.h"
#include "host/dataset.h"
#include "host/table_progress.h"
#include "host/typed_value.h"
#include "host/web_tree.h"

namespace host {
namespace {

// Standard menu numbers under which the module names its menus.
constexpr int kOfflineRoot = 2;
constexpr int kOnlineRoot = 3;
constexpr int kObserveMenu = 4;
constexpr int kTrendMenu = 5;

// Two values that differ as Variants still count as the same when both are numbers equal at float
// precision, so 0.1 read as a double and 0.1 stored as a float are no change. A text or empty
// value matches an unequal one only when both are empty.
bool SameValue(const Variant& a, const Variant& b) {
  if (a == b) return true;
  if (a.IsText() || b.IsText() || a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  return static_cast<float>(a.AsDouble()) == static_cast<float>(b.AsDouble());
}

// The device parameters as the host holds them.
std::map<std::string, Variant> Parameters(DeviceJobs& jobs) {
  std::map<std::string, Variant> out;
  for (const auto& [name, index] : jobs.indexes()) out[name] = jobs.host().GetValue(name);
  return out;
}

// The value a JSON document gives, by the variable's type; the plain value
// when the type does not take it.
Variant FromJson(Host& host, const std::string& name, const Json& value) {
  try {
    return ReadTypedJson(host, name, value);
  } catch (const ValueError&) {
    if (value.is_number_integer()) return Variant(value.get<std::int64_t>());
    if (value.is_number()) return Variant(value.get<double>());
    if (value.is_string()) return Variant(value.get<std::string>());
    return Variant();
  }
}

// The dataset the page sent: an object with its "values" and the "device"
// it was made for (as ddhost upload writes it).
Json ParseDataset(const std::string& text) {
  Json doc;
  try {
    doc = hart::ParseUnambiguous<Json>(text);
  } catch (const Json::parse_error&) {
    throw WebRefusal(400, "The file is not a dataset: it is no JSON document. Choose a file that ddhost upload made.");
  } catch (const hart::RepeatedKey& e) {
    throw WebRefusal(400, std::string("The file is ambiguous: ") + e.what() +
                              ". Keep the one meant and remove the other.");
  }
  if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
    throw WebRefusal(400, "The file is not a dataset: it has no \"values\" object. Choose a file that ddhost upload made.");
  }
  // Both told in range before they are converted: a larger number would be cut down to one that might pass.
  auto in_range = [&](const char* key) {
    const Json& v = doc["device"][key];
    return v.is_number_unsigned() && v.get<std::uint64_t>() <= 0xFFFF;
  };
  // The || chain checks that each key is present before in_range runs, which matters because
  // operator[] on this non-const document would add a missing key. Only unsigned JSON integers up
  // to 0xFFFF pass, so -1 or 1.5 are refused.
  if (!doc.contains("device") || !doc["device"].is_object() || !doc["device"].contains("manufacturer_id") ||
      !in_range("manufacturer_id") || !doc["device"].contains("device_type") || !in_range("device_type")) {
    throw WebRefusal(400, "The file is not a dataset: it does not name the device it was made for (manufacturer_id, device_type).");
  }
  return doc;
}

// The text an edit's value stands for, as a user would type it.
std::string TypedText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (value.is_number()) return TraceValue(Variant(value.get<double>()));
  throw WebRefusal(400, "An edit's value is a number or a text.");
}

std::string Utc() { return AuditNow(); }

// An upload's post-read actions write back what the device holds; those
// writes go into the audit trail as the command line's do.
class UploadTrail {
 public:
  UploadTrail(Host& host, const std::string& log) try : trail_(host, "upload", log) {
  } catch (const FileError& e) {
    throw JobFailure(e.what());
  }
  void End() const {
    if (!trail_.failures().empty()) {
      throw JobFailure(trail_.failures().front() + " (the audit log lacks the upload's writes)");
    }
  }

 private:
  AuditTrail trail_;
};

}  // namespace

bool IsSecretValue(const std::string& name) { return IsSecretVariable(name); }

// Offline, the dataset file is loaded into the host, its parsed JSON is kept for later edits and
// loc_isOnline is set to 0. Online, the device is attached, its tag is read with command 13 and
// its configuration is uploaded, all before the sampler is built.
WebSession::WebSession(DeviceJobs& jobs, WebSessionOptions options)
    : jobs_(jobs), host_(jobs.host()), options_(std::move(options)) {
  if (options_.audit_log.empty()) options_.audit_log = AuditLog::DefaultPath();
  if (!online()) {
    const std::string& path = options_.dataset_path;
    std::string text;
    try {
      text = ReadFileWhole(path);
    } catch (const FileError& e) {
      throw JobFailure(e.what());
    }
    dataset_identity_ = LoadDataset(host_, text, "'" + path + "'");
    dataset_ = Json::parse(text);
    host_.SetValue("loc_isOnline", Variant(std::int64_t{0}));
    return;
  }
  // Attach words it: the device cannot be reached, or it is another one.
  if (auto why = jobs_.Attach()) throw JobFailure(*why + "; check --device");
  // The tag, descriptor and date the page shows with the identity.
  HostValues values(host_);
  if (const auto outcome = host_.command_link()->Send(13, values); !outcome.ok) {
    throw JobFailure("cannot read the device's tag (command 13): " + outcome.message + "; check --device");
  }
  Resync();
  auto& info = host_.module().kernel_information();
  std::vector<std::string> live;
  // The live values are those of the observe menu, then of the trend menu. Names with no parameter
  // index are left out, and each name is taken once.
  for (int id : {kObserveMenu, kTrendMenu}) {
    std::string menu = info.StdMenuEntry(id);
    // When the module's standard menu entry is empty, the usual menu name is used instead.
    if (menu.empty()) menu = id == kObserveMenu ? "observe_menu" : "trend_menu";
    for (const auto& name : MenuVariables(host_, menu)) {
      if (jobs_.indexes().count(name) && std::find(live.begin(), live.end(), name) == live.end()) live.push_back(name);
    }
  }
  sampler_ = std::make_unique<Sampler>(host_, live);
}

WebSession::~WebSession() = default;

// Waits up to busy_limit for the device. The returned lock holds it until the caller's scope ends,
// so a request keeps the host for its whole work.
std::unique_lock<std::timed_mutex> WebSession::Lock() {
  std::unique_lock<std::timed_mutex> lock(device_, std::defer_lock);
  if (!lock.try_lock_for(options_.busy_limit)) {
    throw WebRefusal(503, "The device is busy with another job. Try again when it has finished.");
  }
  return lock;
}

void WebSession::NeedDevice(const std::string& what) const {
  if (!online()) {
    throw WebRefusal(409, "No device is connected: ddhost web edits the dataset " +
                              std::filesystem::path(options_.dataset_path).filename().string() + " offline, so it cannot " +
                              what + ". Start ddhost web without a dataset to work with the device.");
  }
}

// The device's configuration read again, so that the host holds what the device holds.
void WebSession::Resync() {
  const UploadTrail trail(host_, options_.audit_log);
  const auto report = jobs_.Upload();
  jobs_.runtime().ClearTrace();
  trail.End();
  if (report.refused()) throw JobFailure("cannot read the device's configuration: " + report.RefusalText());
  for (const auto& s : report.steps) {
    if (!s.ok) throw JobFailure("cannot read the device's configuration: " + s.variable + ": " + s.message);
  }
}

std::vector<std::string> WebSession::Languages() { return ModuleLanguages(host_); }

Json WebSession::Identity() {
  auto lock = Lock();
  auto& info = host_.module().kernel_information();
  Json doc;
  doc["module"] = {{"device_name", info.DeviceName()},
                   {"manufacturer", info.ManufacturerName()},
                   {"version", info.GetLocalVersion()},
                   {"languages", Languages()}};
  if (online()) {
    // A name is shown by its description when the module gives one, otherwise by its shown value.
    // "lost" follows the last TakeSample, which sets lost_ when the device gave no answer.
    auto text = [&](const char* name) {
      const ShownValue shown = Show(host_, name);
      return shown.description ? Json(*shown.description) : shown.value;
    };
    auto value = [&](const char* name) { return VariantJson(host_.GetValue(name)); };
    doc["device"] = {{"manufacturer", text("manufacturer_id")}, {"manufacturer_id", value("manufacturer_id")},
                     {"device_type", text("device_type")},      {"device_type_id", value("device_type")},
                     {"device_id", value("device_id")},         {"tag", value("tag")},
                     {"universal_revision", value("universal_revision")}};
    doc["connection"] = lost_ ? "lost" : "online";
    doc["dataset"] = nullptr;
  } else {
    doc["device"] = nullptr;
    doc["connection"] = "offline";
    doc["dataset"] = std::filesystem::path(options_.dataset_path).filename().string();
  }
  return doc;
}

Json WebSession::Menu(const std::string& which, const std::string& lang) {
  static const std::map<std::string, std::pair<int, const char*>> kMenus = {
      {"online", {kOnlineRoot, ""}}, {"offline", {kOfflineRoot, ""}},
      {"observe", {kObserveMenu, "observe_menu"}}, {"trend", {kTrendMenu, "trend_menu"}}};
  auto it = kMenus.find(which);
  if (it == kMenus.end()) throw WebRefusal(404, "There is no menu " + which + ": ask for online, offline, observe or trend.");
  if (which == "online") NeedDevice("show the online menu");
  auto lock = Lock();
  std::string root = host_.module().kernel_information().StdMenuEntry(it->second.first);
  // Only observe and trend have a fallback name. Online and offline depend on the module's
  // standard entry alone and give 404 without it.
  if (root.empty()) root = it->second.second;
  if (root.empty() || !host_.registry().Find(root, ItemKind::Menu)) {
    throw WebRefusal(404, "The module has no " + which + " menu.");
  }
  return PageMenu(host_, root, lang);
}

Json WebSession::Value(const std::string& name) {
  auto lock = Lock();
  // An unknown name is refused before the secret check, and an empty value is sent as null.
  if (!host_.FindVariable(name)) throw WebRefusal(404, name + " is not a value of this device.");
  if (IsSecretValue(name)) throw WebRefusal(403, name + " unlocks the device's service settings; it is not shown.");
  const Variant v = host_.GetValue(name);
  return {{"name", name}, {"value", v.IsEmpty() ? Json(nullptr) : VariantJson(v)}};
}

Json WebSession::ChangeJson(const std::string& name, const Json& old_value, const Json& new_value,
                            const std::string& old_display, const std::string& new_display, const std::string& lang) {
  // A secret keeps its label and unit but loses its values and display texts.
  const bool secret = IsSecretValue(name);
  const ShownValue shown = Show(host_, name, lang);
  return {{"name", name},
          {"label", LabelOf(host_, name, lang)},
          {"old", secret ? Json(nullptr) : old_value},
          {"new", secret ? Json(nullptr) : new_value},
          {"unit", shown.unit && !shown.unit->empty() ? Json(*shown.unit) : Json(nullptr)},
          {"old_display", secret ? "" : old_display},
          {"new_display", secret ? "" : new_display}};
}

void WebSession::Record(const std::string& name, const Variant& before, const Variant& after, const std::string& job) {
  AuditRecord record = AuditRecordFor(host_, name, before, after, job);
  // The record is built in full first, and a secret's values are blanked before it reaches the
  // log.
  if (IsSecretValue(name)) record.old_value = record.new_value = nullptr;
  AuditLog(options_.audit_log).Record(record);
}

// Only names in the snapshot are compared, by SameValue. With a null job, the changes are listed
// but not written to the audit log.
Json WebSession::ChangesSince(const std::map<std::string, Variant>& before, const std::string& lang,
                              const char* job) {
  Json changes = Json::array();
  for (const auto& [n, was] : before) {
    const Variant now = host_.GetValue(n);
    if (SameValue(was, now)) continue;
    changes.push_back(ChangeJson(n, VariantJson(was), VariantJson(now), DisplayText(host_, n, was, lang),
                                 DisplayText(host_, n, now, lang), lang));
    if (job != nullptr) Record(n, was, now, job);
  }
  return changes;
}

void WebSession::KeepDataset() {
  try {
    // Written pretty-printed with a two-space indent and a final newline. A failure gives 500,
    // although the host already holds the new value.
    WriteFileWhole(options_.dataset_path, dataset_.dump(2) + "\n");
  } catch (const FileError& e) {
    throw WebRefusal(500, std::string("The value was changed here, but the dataset file was not saved: ") + e.what() + ".");
  }
}

Json WebSession::Edit(const Json& body, const std::string& lang) {
  if (!body.is_object() || !body.contains("name") || !body["name"].is_string() || !body.contains("value")) {
    throw WebRefusal(400, "An edit is {\"name\": NAME, \"value\": VALUE}.");
  }
  const std::string name = body["name"].get<std::string>();
  const std::string typed = TypedText(body["value"]);
  auto lock = Lock();
  if (!host_.FindVariable(name)) throw WebRefusal(404, name + " is not a value of this device.");
  // The values as the technician read them before, under the settings of before.
  std::map<std::string, std::string> shown_before;
  for (const auto& item : host_.registry().items) {
    auto v = std::dynamic_pointer_cast<Variable>(item);
    // Online only parameters that have an index are shown; offline every variable is.
    if (v && (!online() || jobs_.indexes().count(v->name()))) {
      shown_before[v->name()] = DisplayText(host_, v->name(), v->value, lang);
    }
  }
  EditResult r;
  try {
    // EditValue refusing the typed text gives 422 with "nothing was changed", while a job
    // failure's own message is passed on as it stands.
    r = EditValue(jobs_, name, typed, online());
  } catch (const ValueError& e) {
    throw WebRefusal(422, std::string(e.what()) + "; nothing was changed.");
  } catch (const JobFailure& e) {
    throw WebRefusal(422, e.what());
  }
  jobs_.runtime().ClearTrace();
  Json changes = Json::array();
  for (const auto& c : r.changes) {
    // A secret is shown hidden: its values are taken from the host, never
    // from what is shown of them.
    const bool secret = IsSecretValue(c.name);
    const Variant before = secret ? Variant() : FromJson(host_, c.name, c.before.value);
    const Variant after = secret ? host_.GetValue(c.name) : FromJson(host_, c.name, c.after.value);
    const auto was = shown_before.find(c.name);
    // The before display is the one taken under the old settings when there is one; otherwise it
    // is computed from the value now.
    changes.push_back(ChangeJson(c.name, c.before.value, c.after.value,
                                 was != shown_before.end() ? was->second : DisplayText(host_, c.name, before, lang),
                                 DisplayText(host_, c.name, after, lang), lang));
    // Online, each change goes to the audit log. Offline, only the edited variable and names
    // already in the dataset are written into it, so side effects on other variables stay out of
    // the file.
    if (online()) {
      Record(c.name, before, after, "edit");
    } else if (c.name == name || dataset_["values"].contains(c.name)) {
      // A secret's value comes from the host: what is shown of it is hidden.
      const Json raw = secret ? VariantJson(after) : c.after.value;
      Json& entry = dataset_["values"][c.name];
      if (entry.is_object()) {
        // A version 2 dataset keeps its label, text and unit beside the value.
        entry = {{"raw", raw}, {"label", LabelOf(host_, c.name)}, {"text", ValueText(c.after)},
                 {"unit", c.after.unit.value_or("")}};
      } else {
        entry = raw;
      }
    }
  }
  // The file is saved once for all changes, and before a partial failure is reported. Values
  // already changed are therefore kept in it even when the edit then gives 422.
  if (!online() && !r.changes.empty()) KeepDataset();
  Json doc = {{"changes", changes}, {"messages", r.notes}};
  if (!r.failed.empty()) {
    throw WebRefusal(422, r.failed);
  }
  return doc;
}

// Texts the method displays are gathered, resolved in lang, with empty ones dropped. The run
// counts as failed on an exception, a recorded first failure or a run abort sequence. Its changes
// come from comparing the parameter snapshot and are not written to the audit log.
Json WebSession::RunMethod(const std::string& name, const std::string& lang, ProgressObserver& progress) {
  NeedDevice("run the device's methods");
  if (!host_.registry().Find(name, ItemKind::Method)) throw WebRefusal(404, name + " is not a method of this device.");
  auto lock = Lock();
  if (auto why = jobs_.Attach()) throw WebRefusal(502, "The method was not started: " + *why + ".");
  MethodRuntime& runtime = jobs_.runtime();
  std::vector<std::string> messages;
  runtime.SetDisplay([&](const std::string& text) {
    if (!text.empty()) messages.push_back(ResolveText(text, lang));
  });
  const auto before = Parameters(jobs_);
  bool ok = true;
  {
    // The inner scope ends TableProgress before Finished is reported.
    TableProgress table(runtime, progress);
    runtime.ClearTrace();
    try {
      runtime.Execute(name);
    } catch (const std::exception& e) {
      ok = false;
      messages.push_back(e.what());
    }
  }
  progress.Finished(name);
  // The display is reset before returning, because the callback refers to the local messages.
  runtime.SetDisplay(nullptr);
  if (const auto& failure = runtime.first_failure()) {
    ok = false;
    messages.push_back(failure->method + " stopped at " + failure->operation + ": " + failure->reason);
  }
  if (runtime.abort_sequence_ran()) ok = false;
  runtime.ClearTrace();
  return {{"ok", ok}, {"messages", messages}, {"changes", ChangesSince(before, lang, nullptr)}};
}

Json WebSession::Upload(ProgressObserver& progress) {
  NeedDevice("upload");
  auto lock = Lock();
  // Progress is reported as 0 of 1, then 1 of 1. Finished is reported on failure too, before the
  // 502.
  progress.Progress("upload", "", 0, 1);
  Json dataset;
  try {
    const UploadTrail trail(host_, options_.audit_log);
    dataset = UploadDataset(jobs_);
    trail.End();
  } catch (const JobFailure& e) {
    progress.Finished("upload");
    throw WebRefusal(502, e.what());
  }
  jobs_.runtime().ClearTrace();
  progress.Progress("upload", "", 1, 1);
  progress.Finished("upload");
  // Secrets are taken out of the returned dataset. erase hands back the next element, so the loop
  // advances on its own only when nothing was erased.
  for (auto it = dataset["values"].begin(); it != dataset["values"].end();) {
    it = IsSecretValue(it.key()) ? dataset["values"].erase(it) : std::next(it);
  }
  return dataset;
}

Json WebSession::Diff(const std::string& text, const std::string& lang) {
  // The document is checked before the lock, so a malformed file is refused without waiting for
  // the device.
  const Json doc = ParseDataset(text);
  auto lock = Lock();
  if (online()) {
    // The connected device as its own reply tells it, in a dataset's terms.
    const DeviceModel model = ConnectedModel(host_);
    // Online, the dataset's manufacturer and device type must equal those of the connected
    // device's reply. get<std::int64_t> reads them as ParseDataset kept them, within 0 to 0xFFFF.
    for (const char* key : {"manufacturer_id", "device_type"}) {
      const std::int64_t here = std::string_view(key) == "device_type" ? model.device_type : model.manufacturer_id;
      if (doc["device"][key].get<std::int64_t>() != here) {
        throw WebRefusal(409, "The dataset was made for " + std::string(key) + " " + doc["device"][key].dump() +
                                  ", the connected device has " + std::to_string(here) + ".");
      }
    }
  }
  // Offline there is no device to compare with, but another model's values
  // would still be read by a description not their own.
  const Json& id = doc["device"];
  if (const auto other =
          NotDescribed(host_, id["manufacturer_id"].get<std::int64_t>(), id["device_type"].get<std::int64_t>())) {
    throw WebRefusal(409, "The dataset was made for another device model: it names " + other->found +
                              "; this module describes " + other->described + ".");
  }
  Json differences = Json::array();
  // An unknown name, or a value its type refuses, ends the whole comparison with 422. Secrets are
  // skipped, and each difference gives the dataset's raw JSON value beside both display texts.
  for (const auto& [name, entry] : doc["values"].items()) {
    // A version 2 dataset holds each value beside its label and text, in "raw".
    const Json& value = entry.is_object() && entry.contains("raw") ? entry["raw"] : entry;
    if (!host_.FindVariable(name)) throw WebRefusal(422, "The dataset names an unknown variable: " + name + ".");
    if (IsSecretValue(name)) continue;
    Variant given;
    try {
      given = ReadTypedJson(host_, name, value);
    } catch (const ValueError& e) {
      throw WebRefusal(422, std::string("The dataset does not fit: ") + e.what() + ".");
    }
    const Variant held = host_.GetValue(name);
    if (SameValue(held, given)) continue;
    const ShownValue shown = Show(host_, name, lang);
    differences.push_back({{"name", name},
                           {"label", LabelOf(host_, name, lang)},
                           {"device", held.IsEmpty() ? Json(nullptr) : VariantJson(held)},
                           {"dataset", value},
                           {"unit", shown.unit && !shown.unit->empty() ? Json(*shown.unit) : Json(nullptr)},
                           {"device_display", DisplayText(host_, name, held, lang)},
                           {"dataset_display", DisplayText(host_, name, given, lang)}});
  }
  return {{"differences", differences}};
}

Json WebSession::Download(const std::string& text, const std::string& lang, ProgressObserver& progress) {
  NeedDevice("download");
  // Parsed only to refuse a malformed file before the lock is taken; the result is not used.
  ParseDataset(text);
  auto lock = Lock();
  const auto before = Parameters(jobs_);
  progress.Progress("download", "", 0, 1);
  DownloadResult r;
  try {
    // The rollback option is passed to DownloadDataset. On its failure a resync is tried, its own
    // failure is ignored, and the download's failure is sent as 422.
    r = DownloadDataset(jobs_, text, "the dataset", {.rollback = true});
  } catch (const JobFailure& e) {
    progress.Finished("download");
    jobs_.runtime().ClearTrace();
    // The host took the dataset's values in; the device may not have.
    try {
      Resync();
    } catch (const JobFailure&) {
    }
    throw WebRefusal(422, e.what());
  }
  progress.Progress("download", "", 1, 1);
  progress.Finished("download");
  try {
    // ChangesSince compares with the configuration read back here, so its changes are those the
    // device reports, logged under the job "download".
    Resync();
  } catch (const JobFailure& e) {
    throw WebRefusal(502, std::string("The dataset was written, but the device's configuration could not be read back: ") +
                              e.what() + ".");
  }
  const Json changes = ChangesSince(before, lang, "download");
  Json written = Json::array();
  for (const auto& n : r.written_names) {
    if (!IsSecretValue(n)) written.push_back(n);
  }
  return {{"written", written}, {"changes", changes}, {"messages", r.notes}};
}

Json WebSession::TableRead(int table, ProgressObserver& progress) {
  NeedDevice("read a linearisation table");
  if (table != 1 && table != 2) throw WebRefusal(404, "There are linearisation tables 1 and 2.");
  auto lock = Lock();
  TableResult r;
  {
    TableProgress watch(jobs_.runtime(), progress);
    try {
      r = TableTransfer(jobs_, table, false, {});
    } catch (const JobFailure& e) {
      jobs_.runtime().ClearTrace();
      throw WebRefusal(502, e.what());
    }
  }
  jobs_.runtime().ClearTrace();
  Json points = Json::array();
  // The table always has kTablePoints entries: extra points from the device are dropped, and
  // missing ones are filled with 0:0.
  for (const auto& [x, y] : r.points) {
    if (points.size() < static_cast<std::size_t>(kTablePoints)) points.push_back({{"x", VariantJson(x)}, {"y", VariantJson(y)}});
  }
  while (points.size() < static_cast<std::size_t>(kTablePoints)) points.push_back({{"x", 0}, {"y", 0}});
  return {{"points", points}, {"status", r.status}, {"count", VariantJson(r.count)}};
}

Json WebSession::TableWrite(int table, const Json& body, ProgressObserver& progress) {
  NeedDevice("write a linearisation table");
  if (table != 1 && table != 2) throw WebRefusal(404, "There are linearisation tables 1 and 2.");
  const std::string shape = "A table is {\"points\": [32 points {\"x\": number, \"y\": number}]}; nothing was written.";
  if (!body.is_object() || !body.contains("points") || !body["points"].is_array() || body["points"].size() != static_cast<std::size_t>(kTablePoints)) {
    throw WebRefusal(400, shape);
  }
  std::vector<std::pair<double, double>> points;
  for (const auto& p : body["points"]) {
    if (!p.is_object() || !p.contains("x") || !p.contains("y") || !p["x"].is_number() || !p["y"].is_number()) {
      throw WebRefusal(400, shape);
    }
    points.emplace_back(p["x"].get<double>(), p["y"].get<double>());
  }
  // Points past the last one in use are 0:0.
  while (!points.empty() && points.back().first == 0 && points.back().second == 0) points.pop_back();
  // The points left must have strictly rising x, numbered from 1 in the message. For x of 0, 5, 5
  // the message is "Point 3: x must be greater than the x of point 2". A 0:0 point before a used
  // one stays and is checked too.
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (!(points[i].first > points[i - 1].first)) {
      throw WebRefusal(422, "Point " + std::to_string(i + 1) + ": x must be greater than the x of point " +
                                std::to_string(i) + "; nothing was written.");
    }
  }
  // All checks run before the lock, so a refused body never waits for the device.
  auto lock = Lock();
  TableResult r;
  {
    TableProgress watch(jobs_.runtime(), progress);
    try {
      r = TableTransfer(jobs_, table, true, points);
    } catch (const JobFailure& e) {
      jobs_.runtime().ClearTrace();
      throw WebRefusal(422, e.what());
    }
  }
  jobs_.runtime().ClearTrace();
  return {{"ok", true}, {"status", r.status}, {"count", VariantJson(r.count)}};
}

Json WebSession::Audit() {
  AuditFilter filter;
  {
    auto lock = Lock();
    // Online, the filter takes the device_id the host holds; offline, it takes the integer
    // device_id of the dataset's identity. The lock covers only this lookup, not the reading of
    // the file.
    const Variant id = online() ? host_.GetValue("device_id") : Variant();
    if (!id.IsEmpty()) filter.device_id = id.AsInt();
    if (!online() && dataset_identity_.is_object() && dataset_identity_.contains("device_id") &&
        dataset_identity_["device_id"].is_number_integer()) {
      filter.device_id = dataset_identity_["device_id"].get<std::int64_t>();
    }
  }
  AuditReading reading;
  try {
    reading = ReadAuditLog(options_.audit_log, filter);
  } catch (const FileError& e) {
    throw WebRefusal(500, std::string("The audit trail cannot be read: ") + e.what() + ".");
  }
  Json records = Json::array();
  for (const auto& r : reading.records) {
    Json doc = r.ToJson();
    if (IsSecretValue(r.parameter)) doc["old"] = doc["new"] = nullptr;
    records.push_back(std::move(doc));
  }
  return {{"records", records}};
}

std::string WebSession::Icon(const std::string& which) {
  auto lock = Lock();
  auto& info = host_.module().kernel_information();
  std::shared_ptr<hostmodel::Picture> picture;
  // Any name other than device or manufacturer finds no picture and gives 404, as does a picture
  // PictureToPng cannot turn into a PNG.
  if (which == "device") picture = info.DeviceIcon();
  if (which == "manufacturer") picture = info.ManufacturerIcon();
  std::optional<std::string> png = picture ? PictureToPng(*picture) : std::nullopt;
  if (!png) throw WebRefusal(404, "The module has no " + which + " icon.");
  return *png;
}

std::optional<std::map<std::string, Json>> WebSession::TakeSample(double interval_seconds,
                                                                  const std::set<std::string>& languages,
                                                                  std::string* lost) {
  if (!online() || !sampler_) return std::nullopt;
  // Only tries the lock: a sample due while a request holds the device is skipped, not waited for.
  std::unique_lock<std::timed_mutex> lock(device_, std::try_to_lock);
  if (!lock.owns_lock()) return std::nullopt;
  // A simulated device's clock is moved on by the interval before every sample.
  if (options_.device_clock) options_.device_clock->Wait(interval_seconds);
  std::string why;
  auto sample = sampler_->Take(&why);
  // lost_ follows each sample, so Identity reports the connection online again once a sample
  // succeeds.
  lost_ = !sample.has_value();
  if (!sample) {
    if (lost) *lost = why;
    return std::nullopt;
  }
  std::map<std::string, Json> out;
  // One document is built for each language asked for. A value that could not be read has a null
  // value and a dash as its display, and an empty sample time is replaced by the time now.
  for (const auto& lang : languages) {
    Json values = Json::object();
    for (const auto& v : sample->values) {
      if (IsSecretValue(v.name)) continue;
      const ShownValue shown = ShowValue(host_, v.name, v.value, lang);
      values[v.name] = {{"value", v.ok && !v.value.IsEmpty() ? VariantJson(v.value) : Json(nullptr)},
                        {"display", v.ok ? DisplayText(host_, v.name, v.value, lang) : "\u2014"},
                        {"unit", shown.unit && !shown.unit->empty() ? Json(*shown.unit) : Json(nullptr)},
                        {"label", LabelOf(host_, v.name, lang)}};
    }
    Json status = Json::array();
    if (sample->device_status) {
      for (auto& word : DeviceStatusWords(host_, *sample->device_status, lang)) status.push_back(word);
    }
    out[lang] = {{"time", sample->time.empty() ? Utc() : sample->time}, {"values", values}, {"status", status}};
  }
  return out;
}

}  // namespace host
