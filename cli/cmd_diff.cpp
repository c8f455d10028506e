// ddhost diff: two configurations side by side, each a dataset file or the
// connected device, listed as the parameters that differ.
#include <iostream>

#include "cli/cli.h"
#include "cli/progress_bar.h"
#include "host/file_io.h"
#include "host/jobs.h"

namespace cli {
namespace {

// The side that stands for the connected device. A file named exactly "device" is taken as the
// device; a path such as ./device reaches the file.
constexpr const char* kDevice = "device";

// `exit_code` is the --exit-code flag, not GlobalOptions::exit_code.
struct DiffOptions {
  std::string a, b;
  bool json = false;
  bool exit_code = false;
  bool no_tables = false;
  std::vector<std::string> sets;
  std::vector<std::string> device_sets;
};

// Names a side in messages and as the origin given to ParseDataset: "the device", or the file name
// in quotes.
std::string SideName(const std::string& side) { return side == kDevice ? "the device" : "'" + side + "'"; }

// For a file side the file is parsed. For the device side an upload runs with a progress bar on
// standard error, and the audit log is opened because the upload's post-read actions write.
host::Dataset ReadSide(Job& job, const std::string& side, bool json, bool tables) {
  if (side != kDevice) return host::ParseDataset(host::ReadFileWhole(side), SideName(side));
  const auto bar = ProgressBar::ForStandardError(json);
  job.jobs->SetProgress(bar->observer());
  host::Json doc;
  job.Audit("diff");  // the upload's post-read actions write
  try {
    doc = host::UploadDataset(*job.jobs, {.tables = tables, .made_by = kVersion, .job = "diff"});
  } catch (...) {
    job.jobs->SetProgress(nullptr);
    throw;
  }
  job.jobs->SetProgress(nullptr);
  // The trace is cleared without being printed. EndAudit then fails the diff if an audit record
  // was lost.
  job.FlushTrace(false);
  job.EndAudit();
  // The upload document is serialised and parsed again, so the device side goes through the same
  // ParseDataset as a file side.
  return host::ParseDataset(doc.dump(), "the device");
}

// A parameter that one side does not hold shows as "(not held)".
std::string Words(const std::optional<host::ShownValue>& v) { return v ? v->Words() : "(not held)"; }

// A missing table is null; the points become [x, y] pairs.
host::Json TableJson(const host::DatasetTable* t) {
  if (!t) return nullptr;
  host::Json points = host::Json::array();
  for (const auto& [x, y] : t->points) points.push_back({x, y});
  return {{"count", t->count}, {"points", points}};
}

// "3 points" or the count as the file gives it.
std::string TableWords(const host::DatasetTable* t) {
  // Example: count 3 with points (1,2), (3,4), (5,6), (7,8) gives "3 points (1:2 3:4 5:6 ...)". A
  // null count shows as "?", and " ..." is added even when there are fewer than three points.
  if (!t) return "(not held)";
  std::string s = t->count.is_null() ? "?" : t->count.dump();
  std::string first;
  for (std::size_t n = 0; n < t->points.size() && n < 3; ++n) {
    first += (n ? " " : "") + host::Json(t->points[n].first).dump() + ":" + host::Json(t->points[n].second).dump();
  }
  return s + " points (" + first + " ...)";
}

int Diff(const GlobalOptions& options, const DiffOptions& o) {
  // Two device sides would compare the device with itself, so this is refused as bad usage.
  if (o.a == kDevice && o.b == kDevice) throw UsageError("diff compares the device with a dataset, or two datasets");
  // Datasets are read first: a missing file fails before the device is asked.
  std::optional<host::Dataset> file_a, file_b;
  // Both files are parsed before Job is built, so a missing or unparsable file never opens the
  // device or its state file.
  if (o.a != kDevice) file_a = host::ParseDataset(host::ReadFileWhole(o.a), SideName(o.a));
  if (o.b != kDevice) file_b = host::ParseDataset(host::ReadFileWhole(o.b), SideName(o.b));
  Job job(options, o.sets, o.device_sets);
  // A file of another model would be read by a description not its own
  // (the device side is checked as every upload is).
  if (file_a) host::CheckDatasetModel(job.host(), *file_a, SideName(o.a));
  if (file_b) host::CheckDatasetModel(job.host(), *file_b, SideName(o.b));
  // At most one side is the device here, so ReadSide uploads once at most.
  const host::Dataset a = file_a ? *file_a : ReadSide(job, o.a, o.json, !o.no_tables);
  const host::Dataset b = file_b ? *file_b : ReadSide(job, o.b, o.json, !o.no_tables);
  // The models match when device_type and manufacturer_id are equal. A key absent on both sides
  // compares as null against null and passes.
  if (a.device.value("device_type", host::Json()) != b.device.value("device_type", host::Json()) ||
      a.device.value("manufacturer_id", host::Json()) != b.device.value("manufacturer_id", host::Json())) {
    throw JobError(SideName(o.a) + " and " + SideName(o.b) + " are configurations of different device models; "
                   "their values cannot be compared");
  }
  auto r = host::DiffDatasets(job.host(), a, SideName(o.a), b, SideName(o.b));
  // --no-tables already keeps tables out of a device upload; clearing here also drops table
  // differences read from files.
  if (o.no_tables) r.tables.clear();
  if (o.json) {
    host::Json values = host::Json::array();
    for (const auto& d : r.values) {
      values.push_back({{"name", d.name}, {"label", d.label},
                        {"a", d.a ? d.a->ToJson() : host::Json(nullptr)},
                        {"b", d.b ? d.b->ToJson() : host::Json(nullptr)}});
    }
    host::Json tables = host::Json::array();
    for (const auto& t : r.tables) tables.push_back({{"table", t.table}, {"a", TableJson(t.a)}, {"b", TableJson(t.b)}});
    PrintJson({{"a", o.a}, {"b", o.b}, {"same", r.empty()}, {"values", values}, {"tables", tables}});
  } else {
    for (const auto& d : r.values) {
      std::cout << d.label << " [" << d.name << "]: " << Words(d.a) << " \u2192 " << Words(d.b) << '\n';
    }
    for (const auto& t : r.tables) {
      std::cout << "linearisation table " << t.table << ": " << TableWords(t.a) << " \u2192 " << TableWords(t.b)
                << '\n';
    }
    if (r.empty()) std::cout << "no differences\n";
  }
  // Differences give exit 1 only with --exit-code; without it, a diff that finds differences still
  // exits 0.
  return o.exit_code && !r.empty() ? kExitFailure : kExitOk;
}

const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto opts = std::make_shared<DiffOptions>();
  auto* cmd = app.add_subcommand(
      "diff",
      "Compare two configurations, each a dataset file or 'device' (the connected device, read as an upload "
      "does): every parameter that differs as label [name]: first -> second, with units and entry texts, "
      "then the linearisation tables that differ. Exit 0 whether or not they differ (see --exit-code)");
  cmd->add_option("A", opts->a, "A dataset file, or device")->required();
  cmd->add_option("B", opts->b, "A dataset file, or device")->required();
  cmd->add_flag("--json", opts->json, "Print one JSON document");
  cmd->add_flag("--exit-code", opts->exit_code, "Exit 1 when they differ, as well as on a failure");
  cmd->add_flag("--no-tables", opts->no_tables, "Leave the linearisation tables out");
  cmd->add_option("--set", opts->sets, "Assign a host variable first: NAME=VALUE (repeatable)");
  cmd->add_option("--device-set", opts->device_sets,
                  "Assign a parameter of the simulated device first: NAME=VALUE (repeatable)");
  cmd->callback([&options, opts] { options.exit_code = Guard([&] { return Diff(options, *opts); }, opts->json); });
});

}  // namespace
}  // namespace cli
