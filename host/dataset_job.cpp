// Datasets: the device's configuration uploaded into one, and one
// downloaded into the device so that the device is never left
// half-configured: everything is checked before the first write, the
// device's own configuration is kept, and a refused write puts it back.
#include <set>

#include "host/jobs.h"
#include "host/typed_value.h"

namespace host {
namespace {

constexpr const char* kIdentity[] = {"manufacturer_id", "device_type", "device_id", "universal_revision",
                                     "transmitter_revision", "software_revision", "hardware_revision"};

std::string Count(std::size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// The first names of a list, for one line.
std::string FirstOf(const std::vector<std::string>& names) {
  std::string s;
  for (std::size_t i = 0; i < names.size() && i < 3; ++i) s += (i ? ", " : "") + names[i];
  if (names.size() > 3) s += " and " + std::to_string(names.size() - 3) + " more";
  return s;
}

bool SameValue(const Variant& a, const Variant& b) {
  if (a == b) return true;
  if (a.IsText() || b.IsText() || a.IsEmpty() || b.IsEmpty()) return false;
  return static_cast<float>(a.AsDouble()) == static_cast<float>(b.AsDouble());
}

// The dataset's shape: an object with a "device" object naming at least the
// manufacturer and device type, and a "values" object.
Json ParseDataset(const std::string& text, const std::string& source) {
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    throw JobFailure(source + " is no dataset: its JSON is damaged near byte " + std::to_string(e.byte) +
                     "; make it again with ddhost upload");
  }
  if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
    throw JobFailure(source + " is no dataset: it has no \"values\" object; make it with ddhost upload");
  }
  if (!doc.contains("device") || !doc["device"].is_object()) {
    throw JobFailure(source + " is no dataset: it has no \"device\" object naming the device it was made for");
  }
  for (const char* key : {"manufacturer_id", "device_type"}) {
    if (!doc["device"].contains(key) || !doc["device"][key].is_number_integer()) {
      throw JobFailure(source + " is no dataset: its \"device\" object has no whole-number " + key);
    }
  }
  return doc;
}

// Every value into the host, by its variable's type. Numbers and texts go
// in first, so that entries given by their text are looked up among the
// entries the dataset's own settings give.
std::set<std::string> ApplyValues(Host& host, const Json& values, const std::string& source) {
  std::set<std::string> names;
  for (const auto& [name, value] : values.items()) {
    if (!host.FindVariable(name)) throw JobFailure(source + " names an unknown variable: " + name);
    if (value.is_number_integer()) host.SetValue(name, Variant(value.get<std::int64_t>()));
    else if (value.is_number()) host.SetValue(name, Variant(value.get<double>()));
    else if (value.is_string()) host.SetValue(name, Variant(value.get<std::string>()));
    names.insert(name);
  }
  for (const auto& [name, value] : values.items()) {
    try {
      host.SetValue(name, ReadTypedJson(host, name, value));
    } catch (const ValueError& e) {
      throw JobFailure(source + ": " + e.what() + "; nothing was written");
    }
  }
  return names;
}

// The device's values of the download list (as the device's own settings
// give it), read without running any action.
std::map<std::string, Variant> KeepConfiguration(DeviceJobs& jobs) {
  std::map<std::string, Variant> kept;
  for (int round = 0; round < 3; ++round) {
    bool more = false;
    for (const auto& name : jobs.MenuVariables("download_variables")) {
      if (!jobs.indexes().count(name) || kept.count(name)) continue;
      const Step step = jobs.Read(name);
      if (!step.ok) {
        throw JobFailure("cannot keep the device's configuration before writing: read " + name + ": " +
                         step.message + "; nothing was written (--no-rollback skips this)");
      }
      kept[name] = jobs.host().GetValue(name);
      more = true;
    }
    if (!more) break;
  }
  return kept;
}

}  // namespace

Json MakeDataset(Host& h, const std::vector<Step>& steps) {
  Json values = Json::object();
  for (const auto& step : steps) values[step.variable] = VariantJson(h.GetValue(step.variable));
  Json device = Json::object();
  for (const char* name : kIdentity) device[name] = VariantJson(h.GetValue(name));
  return {{"device", device}, {"values", values}};
}

Json LoadDataset(Host& host, const std::string& text, const std::string& source) {
  const Json doc = ParseDataset(text, source);
  ApplyValues(host, doc["values"], source);
  return doc["device"];
}

Json UploadDataset(DeviceJobs& jobs) {
  if (auto why = jobs.Attach()) throw JobFailure("upload: " + why.value());
  const auto report = jobs.Upload();
  if (report.refused()) throw JobFailure("upload refused: " + report.RefusalText());
  const auto total = jobs.MenuVariables("upload_variables").size();
  if (const Step* lost = report.LinkLost()) {
    throw JobFailure("upload stopped at " + lost->variable + " (value " + std::to_string(report.steps.size()) +
                     " of " + std::to_string(total) + "): " + lost->message + "; no dataset was written");
  }
  std::vector<std::string> failed;
  for (const auto& s : report.steps) {
    if (!s.ok) failed.push_back(s.variable + " (" + s.message + ")");
  }
  if (!failed.empty()) {
    throw JobFailure(Count(failed.size(), "value") + " could not be read: " + FirstOf(failed) +
                     "; no dataset was written");
  }
  return MakeDataset(jobs.host(), report.steps);
}

DownloadResult DownloadDataset(DeviceJobs& jobs, const std::string& text, const std::string& source,
                               const DownloadOptions& options) {
  Host& host = jobs.host();
  DownloadResult result;
  const Json doc = ParseDataset(text, source);
  if (auto why = jobs.Attach()) throw JobFailure("download: " + *why);

  // The dataset must have been made for this maker and model; another
  // device of the same model is fine (a replaced device), and said.
  const Json& made_for = doc["device"];
  for (const char* key : {"manufacturer_id", "device_type"}) {
    const std::int64_t here = host.GetValue(key).AsInt();
    if (made_for[key].get<std::int64_t>() != here) {
      throw JobFailure(source + " was made for " + std::string(key) + " " + made_for[key].dump() +
                       ", the connected device has " + std::to_string(here) + "; nothing was written");
    }
  }
  if (made_for.contains("device_id") && made_for["device_id"].is_number() &&
      made_for["device_id"].get<std::int64_t>() != host.GetValue("device_id").AsInt()) {
    result.notes.push_back(source + " was uploaded from device id " + made_for["device_id"].dump() +
                           "; it goes into device id " + host.GetValue("device_id").AsText());
  }

  std::map<std::string, Variant> kept;
  if (options.rollback) kept = KeepConfiguration(jobs);

  const auto given = ApplyValues(host, doc["values"], source);
  std::vector<std::string> missing, unfit;
  for (const auto& name : jobs.MenuVariables("download_variables")) {
    if (!jobs.indexes().count(name) || !host.ComputeVariable(name)->CanWrite()) continue;
    if (!given.count(name)) {
      missing.push_back(name);
    } else if (auto why = CheckForDevice(host, name, host.GetValue(name))) {
      unfit.push_back(*why);
    }
  }
  if (!missing.empty()) {
    throw JobFailure(source + " lacks " + Count(missing.size(), "value") + " of the download list: " +
                     FirstOf(missing) + "; nothing was written");
  }
  if (!unfit.empty()) throw JobFailure(source + ": " + unfit.front() + "; nothing was written");

  const auto report = jobs.Download();
  if (report.refused()) throw JobFailure("download refused: " + report.RefusalText() + "; nothing was written");
  const Step* failed = nullptr;
  std::vector<std::string> written;
  for (const auto& step : report.steps) {
    if (step.skipped) {
      ++result.skipped;
    } else if (step.ok) {
      ++result.written;
      if (step.index >= 0) written.push_back(step.variable);
    } else {
      failed = &step;
    }
  }
  if (failed == nullptr) {
    result.written_names = written;
    return result;
  }

  std::string what = "the device refused " + failed->variable + ": " + failed->message;
  if (failed->response_code >= 0) what += " (response code " + std::to_string(failed->response_code) + ")";
  if (failed->link_lost) {
    throw JobFailure("download stopped at " + failed->variable + " after " + Count(written.size(), "value") +
                     ": " + failed->message + "; the device may hold part of the dataset: download it again");
  }
  if (!options.rollback) {
    throw JobFailure(what + "; " + Count(written.size(), "value") +
                     " had been written and stay in the device (no rollback)");
  }
  // Put back what the device held, then see what still differs.
  written.push_back(failed->variable);
  for (const auto& name : written) {
    if (!kept.count(name)) continue;
    host.SetValue(name, kept[name]);
    jobs.Write(name);
  }
  std::vector<std::string> differ;
  for (const auto& name : written) {
    if (!kept.count(name)) continue;
    const Step back = jobs.Read(name);
    if (!back.ok || !SameValue(host.GetValue(name), kept[name])) differ.push_back(name);
  }
  if (differ.empty()) {
    throw JobFailure(what + "; the " + Count(written.size() - 1, "value") +
                     " written before were put back, the device holds its earlier configuration");
  }
  std::string all;
  for (const auto& name : differ) all += (all.empty() ? "" : ", ") + name;
  throw JobFailure(what + "; rollback incomplete, still different from before: " + all);
}

}  // namespace host
