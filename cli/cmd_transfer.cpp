// ddhost upload / download / edit / table: the host's jobs over the
// connected device, each running the methods the device description
// attaches to it.
#include <iostream>

#include "cli/cli.h"
#include "cli/progress_bar.h"
#include "host/file_io.h"
#include "host/jobs.h"
#include "host/typed_value.h"

namespace cli {
namespace {

// Runs the four host jobs that move data between a dataset and the connected device: upload,
// download, edit and table. Each subcommand parses into its own JobOptions and reaches its job
// function through Guard, which sets the exit code. Each job builds a Job from the global options
// and the --set and --device-set lists, switches tracing on as asked, opens an audit only when it
// may write, and runs the host call inside a try so the trace is flushed on success and on a throw
// alike. Printing comes only after the audit is closed, and a failure found after the work is
// thrown as JobError once the output is out.
struct JobOptions {
  std::vector<std::string> sets;
  std::vector<std::string> device_sets;
  bool trace = false;
  bool json = false;
  bool no_rollback = false;
  bool dry_run = false;
  bool changed = false;
  bool no_tables = false;
  std::string out;
  std::string file;
  std::string name;
  std::string value;
  bool offline = false;
  std::string dataset;
  std::string action;
  int table = 0;
  std::vector<std::string> points;
};

// Options that all four subcommands share; they bind by reference into the given JobOptions, so
// that object must outlive parsing and the callback.
void AddCommon(CLI::App* cmd, JobOptions& o) {
  cmd->add_option("--set", o.sets, "Assign a host variable first: NAME=VALUE (repeatable)");
  cmd->add_option("--device-set", o.device_sets,
                  "Assign a parameter of the simulated device first: NAME=VALUE (repeatable)");
  cmd->add_flag("--trace", o.trace, "Also print what the methods did (to standard error)");
  cmd->add_flag("--json", o.json, "Print one JSON document");
}

// Notes go to standard error, so standard output holds only the dataset, the JSON document or the
// summary.
void Notes(const std::vector<std::string>& notes) {
  for (const auto& n : notes) std::cerr << "note: " << n << '\n';
}

int Upload(const GlobalOptions& options, const JobOptions& o) {
  // A clash between --out and the state file is refused before the Job is set up.
  RefuseStateFileAsOutput(options, o.out, "--out");
  Job job(options, o.sets, o.device_sets);
  job.runtime->SetTracing(o.trace);
  host::DatasetText dataset;
  // The bar is kept in a local so it lives through the whole upload that reports to its observer.
  const auto bar = ProgressBar::ForStandardError(o.json);
  job.jobs->SetProgress(bar->observer());
  // The module's post-read actions write back what the device holds; those
  // writes go into the audit trail like any other.
  job.Audit("upload");
  // If the upload throws, the trace is still flushed before rethrowing; the audit is not ended on
  // that path.
  try {
    dataset = host::UploadDatasetText(*job.jobs, {.tables = !o.no_tables, .made_by = kVersion});
  } catch (...) {
    job.FlushTrace(o.trace);
    throw;
  }
  job.FlushTrace(o.trace);
  // The audit ends before any output is written.
  job.EndAudit();
  const std::size_t count = dataset.values;
  const std::string& text = dataset.text;
  // With no --out or with "-", the dataset text goes to standard output alone and the function
  // returns with no summary, even with --json.
  if (o.out.empty() || o.out == "-") {
    host::WriteFileWhole("-", text);
    return kExitOk;
  }
  // The file is written only after a complete upload, so a failed upload leaves any existing file
  // as it was.
  host::WriteFileWhole(o.out, text);
  if (o.json) {
    PrintJson({{"file", o.out}, {"values", count}});
  } else {
    std::cout << "uploaded " << count << " values to " << o.out << '\n';
  }
  return kExitOk;
}

// "Label [NAME]: old -> new", the old part left out when not known.
std::string ChangeLine(const host::Change& c) {
  // For example, a change with label "Damping", name "X", before 1 and after 2 gives "Damping [X]:
  // 1 → 2", or "Damping [X]: 2" when before is null.
  const std::string before = c.before.value.is_null() ? std::string() : c.before.Words() + " \u2192 ";
  return c.label + " [" + c.name + "]: " + before + c.after.Words();
}

// "old" is JSON null when the device value was not known, matching the shortened line ChangeLine
// prints.
host::Json ChangeJson(const host::Change& c) {
  return {{"name", c.name}, {"label", c.label}, {"old", c.before.value.is_null() ? host::Json(nullptr) : c.before.ToJson()},
          {"new", c.after.ToJson()}};
}

int Download(const GlobalOptions& options, const JobOptions& o) {
  // The whole file, or standard input for "-", is read before the Job is set up.
  const std::string text = host::ReadFileWhole(o.file);
  Job job(options, o.sets, o.device_sets);
  job.runtime->SetTracing(o.trace);
  // A dry run writes nothing, so it opens no audit.
  if (!o.dry_run) job.Audit("download");
  const auto bar = ProgressBar::ForStandardError(o.json);
  job.jobs->SetProgress(bar->observer());
  host::DownloadResult r;
  try {
    // Messages name the source "the dataset" for standard input, else the quoted file name;
    // rollback is off under --no-rollback and also in a dry run, which has nothing to put back.
    r = host::DownloadDataset(*job.jobs, text, o.file == "-" ? "the dataset" : "'" + o.file + "'",
                              {.rollback = !o.no_rollback && !o.dry_run, .dry_run = o.dry_run,
                               .changed = o.changed, .tables = !o.no_tables});
  } catch (...) {
    job.FlushTrace(o.trace);
    throw;
  }
  job.FlushTrace(o.trace);
  // The device holds the dataset; whether every record was kept decides
  // the outcome, so it is known before anything is printed.
  const auto lost = job.CloseAudit();
  if (o.json) {
    host::Json planned = host::Json::array();
    for (const auto& c : r.planned) planned.push_back(ChangeJson(c));
    host::Json doc = {{"file", o.file}, {"dry_run", o.dry_run}, {"written", r.written}, {"skipped", r.skipped},
                      {"unchanged", r.unchanged}, {"values", planned}, {"tables", r.tables}, {"notes", r.notes}};
    // With --json the loss goes into the document as "error", and it is thrown only after the
    // document is printed, so the exit code still reports it.
    if (lost) doc["error"] = *lost;
    PrintJson(doc);
    if (lost) throw JobError(*lost);
    return kExitOk;
  }
  // For example, 3 planned values, 1 table and 2 unchanged print "would write 3 values and 1 table
  // (2 the device holds already); nothing was written".
  if (o.dry_run) {
    for (const auto& c : r.planned) std::cout << ChangeLine(c) << '\n';
    for (int t : r.tables) std::cout << "linearisation table " << t << '\n';
    std::cout << "would write " << r.planned.size() << (r.planned.size() == 1 ? " value" : " values");
    if (!r.tables.empty()) std::cout << " and " << r.tables.size() << " table" << (r.tables.size() == 1 ? "" : "s");
    if (r.unchanged != 0) std::cout << " (" << r.unchanged << " the device holds already)";
    std::cout << "; nothing was written\n";
    Notes(r.notes);
    return kExitOk;
  }
  // For example, 5 written and 1 skipped print "downloaded 5 values (1 read only, not written)".
  std::cout << "downloaded " << r.written << " values";
  if (r.skipped != 0) std::cout << " (" << r.skipped << " read only, not written)";
  if (r.unchanged != 0) std::cout << " (" << r.unchanged << " the device held already, not written)";
  std::cout << '\n';
  if (!r.tables.empty()) {
    // A line of its own: the first line stays as scripts read it.
    std::cout << "downloaded linearisation table" << (r.tables.size() == 1 ? " " : "s ");
    // Two tables print as "downloaded linearisation tables 1 and 2".
    for (std::size_t i = 0; i < r.tables.size(); ++i) std::cout << (i ? " and " : "") << r.tables[i];
    std::cout << '\n';
  }
  Notes(r.notes);
  // A lost audit record fails the command after the summary has been printed.
  if (lost) throw JobError(*lost);
  return kExitOk;
}

int Edit(const GlobalOptions& options, const JobOptions& o) {
  // The name is resolved, whether given as name or label, before any file is read.
  RefuseStateFileAsOutput(options, o.dataset, "--dataset");
  Job job(options, o.sets, o.device_sets);
  job.runtime->SetTracing(o.trace);
  const std::string name = VariableNamed(job.host(), o.name);
  // This check runs only after the Job is built, so a bad option pair still goes through Job setup
  // first.
  if (!o.dataset.empty() && !o.offline) throw UsageError("--dataset edits a file: it goes with --offline");
  if (!o.offline) job.Audit("edit");
  std::optional<host::Dataset> dataset;
  // The file is parsed and kept so it can be written back, and it is also loaded into the host so
  // the edit and its actions work on the file's values.
  if (!o.dataset.empty()) {
    const std::string source = "'" + o.dataset + "'";
    const std::string content = host::ReadFileWhole(o.dataset);
    dataset = host::ParseDataset(content, source);
    host::LoadDataset(job.host(), content, source);
  }
  host::EditResult r;
  try {
    // The last argument is true only online, where the value is written to the device.
    r = host::EditValue(*job.jobs, name, o.value, !o.offline);
  } catch (...) {
    job.FlushTrace(o.trace);
    throw;
  }
  job.FlushTrace(o.trace);
  // Every step that can fail comes before the output: a script reads one
  // document, with "error" when the job did not do all that was asked.
  std::string failed = r.failed;
  // The file is written back only when the edit did not fail; only names already in the file are
  // written, along with its own tables and device.
  if (failed.empty() && dataset) {
    // The file takes the edited values, its own values only; what the
    // actions changed beyond them belongs to no dataset.
    std::vector<std::string> names;
    for (const auto& [n, raw] : dataset->values) names.push_back(n);
    host::WriteFileWhole(o.dataset,
                         host::WriteDatasetText(job.host(), names, dataset->tables, kVersion, &dataset->device).text);
  }
  // A lost audit is joined to an edit failure, e.g. "E; and L", so both reach the one "error".
  if (auto lost = job.CloseAudit()) failed += (failed.empty() ? "" : "; and ") + *lost;
  if (o.json) {
    host::Json changes = host::Json::array();
    for (const auto& c : r.changes) {
      // Unlike ChangeJson, "old" here is always before.ToJson(), with no null case.
      changes.push_back({{"name", c.name}, {"label", c.label}, {"old", c.before.ToJson()}, {"new", c.after.ToJson()}});
    }
    host::Json doc = {{"name", name}, {"changes", changes}, {"notes", r.notes}};
    if (!failed.empty()) doc["error"] = failed;
    PrintJson(doc);
  } else {
    for (const auto& c : r.changes) {
      std::cout << c.label << " [" << c.name << "]: " << c.before.Words() << " \u2192 " << c.after.Words() << '\n';
    }
    if (r.changes.empty()) std::cout << "no parameter changed\n";
    Notes(r.notes);
  }
  // Thrown after the output, so a script still gets the whole document or the change lines.
  if (!failed.empty()) throw JobError(failed);
  return kExitOk;
}

// Points given as "X:Y" pairs, in point order, each part as typed.
std::vector<std::pair<std::string, std::string>> SplitPoints(const std::vector<std::string>& texts) {
  std::vector<std::pair<std::string, std::string>> points;
  for (const auto& t : texts) {
    const auto colon = t.find(':');
    // Exactly one colon is needed: "4:20" gives ("4", "20"), while "4" or "1:2:3" is refused;
    // empty parts pass here and are left for ReadPoints to judge.
    if (colon == std::string::npos || t.find(':', colon + 1) != std::string::npos) {
      throw UsageError("a point is X:Y, got '" + t + "'");
    }
    points.emplace_back(t.substr(0, colon), t.substr(colon + 1));
  }
  // The count is checked only after every point has been split, so a malformed point is reported
  // first.
  if (points.size() > 32) throw UsageError("a table holds at most 32 points");
  return points;
}

// Each X and Y read by its own point variable's type, as `write` reads a value.
std::vector<std::pair<double, double>> ReadPoints(host::Host& host, int table,
                                                  const std::vector<std::pair<std::string, std::string>>& texts) {
  std::vector<std::pair<double, double>> points;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Point numbers count from 1, but the table suffix counts from 0: point 3 of table 2 reads
    // Param_Calc_LinX_3_1 and Param_Calc_LinY_3_1.
    const std::string n = std::to_string(i + 1);
    const std::string t = std::to_string(table - 1);
    try {
      const auto x = host::ReadTyped(host, "Param_Calc_LinX_" + n + "_" + t, texts[i].first);
      const auto y = host::ReadTyped(host, "Param_Calc_LinY_" + n + "_" + t, texts[i].second);
      points.emplace_back(x.AsDouble(), y.AsDouble());
    } catch (const host::ValueError& e) {
      // A value that does not fit its variable's type becomes a usage error naming the point.
      throw UsageError("point " + n + ": " + e.what());
    }
  }
  return points;
}

int Table(const GlobalOptions& options, const JobOptions& o) {
  // Only 1 and 2 are accepted; the CLI option itself does not check the range.
  if (o.table != 1 && o.table != 2) throw UsageError("the table is 1 or 2");
  const bool write = o.action == "write";
  // A read has no points, so ReadPoints returns an empty list and checks nothing.
  const auto texts = write ? SplitPoints(o.points) : std::vector<std::pair<std::string, std::string>>{};
  host::TableResult r;
  {
    // Nothing is printed before every step that can fail the job is done,
    // the keeping of its audit records the last: a failed one prints the
    // error alone (with --json, {"error": ...} as the only document).
    Job job(options, o.sets, o.device_sets);
    job.runtime->SetTracing(o.trace);
    // Points are typed only after the Job exists, because their types come from the host's point
    // variables.
    const auto points = ReadPoints(job.host(), o.table, texts);
    // Only a write opens an audit.
    if (write) job.Audit("table write");
    try {
      // The bar stays alive until the transfer returns.
      const auto bar = ShowTableProgress(*job.runtime, o.json);
      r = host::TableTransfer(*job.jobs, o.table, write, points);
    } catch (...) {
      job.FlushTrace(o.trace);
      throw;
    }
    job.FlushTrace(o.trace);
    job.EndAudit();
  }
  host::Json list = host::Json::array();
  // Each point becomes a two-element JSON array, [x, y], used by both outputs.
  for (const auto& [x, y] : r.points) list.push_back({host::VariantJson(x), host::VariantJson(y)});
  if (o.json) {
    PrintJson({{"table", o.table}, {"status", r.status}, {"count", host::VariantJson(r.count)}, {"points", list}});
    return kExitOk;
  }
  std::cout << "table " << o.table << ": " << r.status << ", " << r.count.AsText() << " points in use\n";
  // Rows are numbered from 1, e.g. "1: 4.0 20.0".
  for (std::size_t n = 0; n < list.size(); ++n) {
    std::cout << n + 1 << ": " << list[n][0].dump() << " " << list[n][1].dump() << '\n';
  }
  return kExitOk;
}

// Each subcommand's JobOptions is held in a shared_ptr captured by its callback, because the CLI
// binds options to its fields by reference and they must outlive this lambda.
const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto up = std::make_shared<JobOptions>();
  auto* upload = app.add_subcommand(
      "upload",
      "Read the device's configuration (the upload list) after the upload check, and print it as a "
      "dataset (JSON) or write it to a file; nothing is written unless every value was read");
  upload->add_option("--out", up->out, "Write the dataset to this file ('-': standard output)");
  upload->add_flag("--no-tables", up->no_tables, "Leave the two linearisation tables out");
  AddCommon(upload, *up);
  // Guard gets the --json flag too, so it can report a failure in the form the user asked for.
  upload->callback([&options, up] { options.exit_code = Guard([&] { return Upload(options, *up); }, up->json); });

  auto down = std::make_shared<JobOptions>();
  auto* download = app.add_subcommand(
      "download",
      "Write a dataset (as upload makes it) into the device: the whole dataset is checked first, the "
      "device's configuration kept, then the download check, every value of the download list in order, "
      "and the closing step; a refused write puts the kept values back");
  download->add_option("FILE", down->file, "Dataset file ('-': standard input)")->required();
  download->add_flag("--no-rollback", down->no_rollback,
                     "Do not read the device's configuration first (faster on slow links); a refused write "
                     "then leaves what was written before it");
  download->add_flag("--dry-run", down->dry_run,
                     "Check the dataset against the device and list what would be written, in order, as "
                     "label: device value -> dataset value; write nothing");
  download->add_flag("--changed", down->changed,
                     "Write only the values (and tables) that differ from the device; the download check and "
                     "closing step still run");
  download->add_flag("--no-tables", down->no_tables, "Leave the dataset's linearisation tables out");
  AddCommon(download, *down);
  download->callback([&options, down] {
    options.exit_code = Guard([&] { return Download(options, *down); }, down->json);
  });

  auto ed = std::make_shared<JobOptions>();
  auto* edit = app.add_subcommand(
      "edit",
      "Edit one value as a user does: online it reads the device's configuration, checks the value and "
      "that the module lets it be written, writes it and runs its post-write and post-edit actions; "
      "prints each parameter that changed as label, old -> new");
  edit->add_option("NAME", ed->name, "Variable: its name (Param_AI_SignalType_0) or its label in any language")->required();
  edit->add_option("VALUE", ed->value,
                   "New value: text exactly as typed for a text variable; a number; or an enumeration entry's "
                   "value or text in any of the module's languages")
      ->required();
  edit->add_flag("--offline", ed->offline, "Offline work: no device, only the host's values");
  edit->add_option("--dataset", ed->dataset,
                   "With --offline: edit this dataset file (its values, the edit's actions run on them) and "
                   "write it back whole");
  AddCommon(edit, *ed);
  edit->callback([&options, ed] { options.exit_code = Guard([&] { return Edit(options, *ed); }, ed->json); });

  auto tb = std::make_shared<JobOptions>();
  auto* table = app.add_subcommand(
      "table",
      "Read a linearisation table from the device, or write one into it (1: calculated value 1, 2: "
      "calculated value 2); a failed write runs its abort method and takes the device out of download mode");
  // Any ACTION other than read or write is refused while parsing, so Table only has to compare it
  // with "write".
  table->add_option("ACTION", tb->action, "read or write")->required()->check(CLI::IsMember({"read", "write"}));
  table->add_option("TABLE", tb->table, "1 or 2")->required();
  table->add_option("--point", tb->points, "Write: a point X:Y, in order (repeatable; the rest are 0:0)");
  AddCommon(table, *tb);
  table->callback([&options, tb] { options.exit_code = Guard([&] { return Table(options, *tb); }, tb->json); });
});

}  // namespace
}  // namespace cli
