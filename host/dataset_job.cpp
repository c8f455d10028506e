// Datasets: the device's configuration uploaded into one, and one
// downloaded into the device so that the device is never left
// half-configured: everything is checked before the first write, the
// device's own configuration is kept, and a refused write puts it back.
#include <algorithm>
#include <memory>
#include <set>
#include <string_view>

#include "host/command_link.h"
#include "host/identity_check.h"
#include "host/jobs.h"
#include "host/stop_request.h"
#include "host/table_progress.h"
#include "host/typed_value.h"

namespace host {
namespace {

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

// Every value into the host, by its variable's type. Numbers and texts go
// in first, so that entries given by their text are looked up among the
// entries the dataset's own settings give.
std::set<std::string> ApplyValues(Host& host, const std::vector<std::pair<std::string, Json>>& values,
                                  const std::string& source) {
  std::set<std::string> names;
  for (const auto& [name, value] : values) {
    if (!host.FindVariable(name)) throw JobFailure(source + " names an unknown variable: " + name);
    if (value.is_number_integer()) host.SetValue(name, Variant(value.get<std::int64_t>()));
    else if (value.is_number()) host.SetValue(name, Variant(value.get<double>()));
    else if (value.is_string()) host.SetValue(name, Variant(value.get<std::string>()));
    names.insert(name);
  }
  for (const auto& [name, value] : values) {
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

Json MakeDataset(Host& host, const std::vector<Step>& steps) {
  std::vector<std::string> names;
  for (const auto& step : steps) names.push_back(step.variable);
  return DatasetDocument(host, names, {}, "ddhost");
}

void CheckDatasetModel(Host& host, const Dataset& dataset, const std::string& source) {
  // ParseDataset made sure both are whole numbers in their fields' range.
  const auto other = NotDescribed(host, dataset.device["manufacturer_id"].get<std::int64_t>(),
                                  dataset.device["device_type"].get<std::int64_t>());
  if (!other) return;
  throw JobFailure(source + " was made for another device model: it names " + other->found +
                   "; this module describes " + other->described + ". Use a dataset of that model");
}

Json LoadDataset(Host& host, const std::string& text, const std::string& source) {
  const Dataset dataset = ParseDataset(text, source);
  CheckDatasetModel(host, dataset, source);
  ApplyValues(host, dataset.values, source);
  return dataset.device;
}

std::vector<DatasetTable> ReadTables(DeviceJobs& jobs) {
  std::vector<DatasetTable> tables;
  for (int table : {1, 2}) {
    TableResult r;
    {
      std::unique_ptr<TableProgress> progress;
      if (jobs.progress()) progress = std::make_unique<TableProgress>(jobs.runtime(), *jobs.progress());
      r = TableTransfer(jobs, table, false, {});
      if (jobs.progress()) jobs.progress()->Finished("table read " + std::to_string(table));
    }
    DatasetTable t{table, VariantJson(r.count), {}};
    for (const auto& [x, y] : r.points) t.points.emplace_back(x.AsDouble(), y.AsDouble());
    tables.push_back(std::move(t));
  }
  return tables;
}

namespace {

// What an upload puts into its dataset: the values read, in upload-list
// order, and the tables.
struct Uploaded {
  std::vector<std::string> names;
  std::vector<DatasetTable> tables;
};

Uploaded UploadForDataset(DeviceJobs& jobs, const UploadOptions& options) {
  if (auto why = jobs.Attach()) throw JobFailure(options.job + ": " + why.value());
  // The tag names the device in the file; command 13 reports it.
  HostValues values(jobs.host());
  jobs.host().command_link()->Send(13, values);
  const auto report = jobs.Upload();
  if (report.refused()) throw JobFailure("upload refused: " + report.RefusalText());
  if (const Step* stopped = report.Stopped()) {
    const auto total = jobs.MenuVariables("upload_variables").size();
    throw JobFailure(std::string("upload ") + kStoppedByUser + " at " + stopped->variable + " (value " +
                     std::to_string(report.steps.size()) + " of " + std::to_string(total) + "); no dataset was written");
  }
  if (const Step* lost = report.LinkLost()) {
    // How many the list holds, only for the words of the failure.
    const auto total = jobs.MenuVariables("upload_variables").size();
    throw JobFailure("upload stopped at " + lost->variable + " (value " + std::to_string(report.steps.size()) +
                     " of " + std::to_string(total) + "): " + lost->message + "; no dataset was written");
  }
  std::vector<std::string> failed, names;
  for (const auto& s : report.steps) {
    if (!s.ok) failed.push_back(s.variable + " (" + s.message + ")");
    names.push_back(s.variable);
  }
  if (!failed.empty()) {
    throw JobFailure(Count(failed.size(), "value") + " could not be read: " + FirstOf(failed) +
                     "; no dataset was written");
  }
  std::vector<DatasetTable> tables;
  if (options.tables) {
    // The tables' methods change the host's values of the units they read
    // with a table: the values are kept as the upload read them.
    std::map<std::string, Variant> read;
    for (const auto& name : names) read[name] = jobs.host().GetValue(name);
    try {
      tables = ReadTables(jobs);
    } catch (const JobFailure& e) {
      throw JobFailure(std::string(e.what()) + "; no dataset was written");
    }
    for (const auto& [name, value] : read) jobs.host().SetValue(name, value);
  }
  return {std::move(names), std::move(tables)};
}

}  // namespace

Json UploadDataset(DeviceJobs& jobs, const UploadOptions& options) {
  const Uploaded uploaded = UploadForDataset(jobs, options);
  return DatasetDocument(jobs.host(), uploaded.names, uploaded.tables, options.made_by);
}

DatasetText UploadDatasetText(DeviceJobs& jobs, const UploadOptions& options) {
  const Uploaded uploaded = UploadForDataset(jobs, options);
  return WriteDatasetText(jobs.host(), uploaded.names, uploaded.tables, options.made_by);
}

namespace {

// The table's points into the host's point variables, where the table
// methods and the download check read them.
void PutTable(Host& host, const DatasetTable& t) {
  const std::string suffix = "_" + std::to_string(t.table - 1);
  for (int n = 1; n <= kTablePoints; ++n) {
    const auto& [x, y] = t.points[static_cast<std::size_t>(n - 1)];
    host.SetValue("Param_Calc_LinX_" + std::to_string(n) + suffix, Variant(x));
    host.SetValue("Param_Calc_LinY_" + std::to_string(n) + suffix, Variant(y));
  }
}

bool SameTable(const DatasetTable& a, const DatasetTable& b) {
  for (int n = 0; n < kTablePoints; ++n) {
    if (static_cast<float>(a.points[n].first) != static_cast<float>(b.points[n].first) ||
        static_cast<float>(a.points[n].second) != static_cast<float>(b.points[n].second)) {
      return false;
    }
  }
  return true;
}

// Writes the dataset's tables; a table that does not go in fails the job
// after saying what went in before it.
void WriteTables(DeviceJobs& jobs, const std::vector<const DatasetTable*>& tables, DownloadResult& result) {
  for (const DatasetTable* t : tables) {
    try {
      std::unique_ptr<TableProgress> progress;
      if (jobs.progress()) progress = std::make_unique<TableProgress>(jobs.runtime(), *jobs.progress());
      TableTransfer(jobs, t->table, true, t->points);
      if (jobs.progress()) jobs.progress()->Finished("table write " + std::to_string(t->table));
    } catch (const JobFailure& e) {
      throw JobFailure("the dataset's " + Count(result.written, "value") + " were written, but " + e.what());
    }
    result.tables.push_back(t->table);
  }
}

}  // namespace

DownloadResult DownloadDataset(DeviceJobs& jobs, const std::string& text, const std::string& source,
                               const DownloadOptions& options) {
  Host& host = jobs.host();
  DownloadResult result;
  const Dataset dataset = ParseDataset(text, source);
  if (auto why = jobs.Attach()) throw JobFailure("download: " + *why);

  // The dataset must have been made for this maker and model; another
  // device of the same model is fine (a replaced device), and said.
  const Json& made_for = dataset.device;
  // The connected device as its own reply tells it, in a dataset's terms.
  const DeviceModel model = ConnectedModel(host);
  for (const char* key : {"manufacturer_id", "device_type"}) {
    const std::int64_t here = std::string_view(key) == "device_type" ? model.device_type : model.manufacturer_id;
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

  // The device's own values: to put back after a refusal, to compare with.
  std::map<std::string, Variant> kept;
  std::map<std::string, ShownValue> kept_shown;
  if (options.rollback || options.changed || options.dry_run) {
    kept = KeepConfiguration(jobs);
    for (const auto& [name, value] : kept) kept_shown[name] = ShowValue(host, name, value);
  }

  // The device's tables: to compare with, and to stand in for a table the
  // dataset lacks, since the download check counts the points of the
  // tables in the host to correct the device's point counts.
  std::vector<DatasetTable> device_tables;
  const bool compare_tables = options.tables && (options.changed || options.dry_run) && !dataset.tables.empty();
  auto raw_is = [&](const char* name, std::initializer_list<std::int64_t> values) {
    const Json* raw = dataset.Raw(name);
    return raw && raw->is_number_integer() &&
           std::find(values.begin(), values.end(), raw->get<std::int64_t>()) != values.end();
  };
  const bool counted = (!dataset.Table(1) && raw_is("Param_Calc_Type_0", {4})) ||
                       (!dataset.Table(2) && raw_is("Param_Calc_Type_1", {5, 6}));
  if (compare_tables || counted) {
    try {
      device_tables = ReadTables(jobs);
    } catch (const JobFailure& e) {
      throw JobFailure(std::string(e.what()) + "; nothing was written");
    }
  }

  const auto given = ApplyValues(host, dataset.values, source);
  for (const auto& t : device_tables) {
    if (!dataset.Table(t.table)) PutTable(host, t);
  }
  for (const auto& t : dataset.tables) PutTable(host, t);
  std::vector<std::string> missing, unfit;
  std::set<std::string> to_write;
  for (const auto& name : jobs.MenuVariables("download_variables")) {
    if (!jobs.indexes().count(name) || !host.ComputeVariable(name)->CanWrite()) continue;
    if (!given.count(name)) {
      missing.push_back(name);
      continue;
    }
    if (auto why = CheckForDevice(host, name, host.GetValue(name))) unfit.push_back(*why);
    const bool same = kept.count(name) && SameValue(kept[name], host.GetValue(name));
    if (same && options.changed) {
      ++result.unchanged;
      continue;
    }
    if (!to_write.insert(name).second) continue;
    result.planned.push_back({name, LabelOf(host, name),
                              kept_shown.count(name) ? kept_shown[name] : ShownValue{}, Show(host, name)});
  }
  if (!missing.empty()) {
    throw JobFailure(source + " lacks " + Count(missing.size(), "value") + " of the download list: " +
                     FirstOf(missing) + "; nothing was written");
  }
  // The tables are part of the dataset: checked with its values, before anything is written.
  for (const auto& t : dataset.tables) {
    if (auto why = CheckTable(host, t.table, t.points)) unfit.push_back("table " + std::to_string(t.table) + ", " + *why);
  }
  if (!unfit.empty()) throw JobFailure(source + ": " + unfit.front() + "; nothing was written");

  // The tables to write: all the dataset holds, or those the device holds otherwise.
  std::vector<const DatasetTable*> tables;
  if (options.tables) {
    for (const auto& t : dataset.tables) {
      const DatasetTable* held = nullptr;
      for (const auto& d : device_tables) held = d.table == t.table ? &d : held;
      if (compare_tables && options.changed && held && SameTable(*held, t)) continue;
      tables.push_back(&t);
    }
  }
  if (options.dry_run) {
    for (const DatasetTable* t : tables) result.tables.push_back(t->table);
    return result;
  }

  const auto report = options.changed ? jobs.Download(to_write) : jobs.Download();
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
    WriteTables(jobs, tables, result);
    return result;
  }

  std::string what = "the device refused " + failed->variable + ": " + failed->message;
  if (failed->response_code >= 0) what += " (response code " + std::to_string(failed->response_code) + ")";
  if (failed->stopped) what = std::string("the download was ") + kStoppedByUser + " before " + failed->variable;
  if (failed->link_lost) {
    throw JobFailure("download stopped at " + failed->variable + " after " + Count(written.size(), "value") +
                     ": " + failed->message + "; the device may hold part of the dataset: download it again");
  }
  if (!options.rollback) {
    throw JobFailure(what + "; " + Count(written.size(), "value") +
                     " had been written and stay in the device (no rollback)");
  }
  // Put back what the device held, then see what still differs.
  const std::size_t written_before = written.size();
  if (!failed->stopped) written.push_back(failed->variable);  // a stop left it unsent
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
    throw JobFailure(what + "; the " + Count(written_before, "value") +
                     " written before were put back, the device holds its earlier configuration");
  }
  std::string all;
  for (const auto& name : differ) all += (all.empty() ? "" : ", ") + name;
  throw JobFailure(what + "; rollback incomplete, still different from before: " + all);
}

}  // namespace host
