#pragma once
// What a technician asks of ddhost, as whole jobs: each one either does all
// that was asked or throws JobFailure with one sentence saying what failed
// and what to do. They run over DeviceJobs and share one vocabulary with
// the command line's JSON documents: "name", "label", "value", "text",
// "unit", "description", "changes", "notes".
#include <optional>
#include <string>
#include <vector>

#include "host/dataset.h"
#include "host/shown_value.h"
#include "host/transfer.h"

namespace host {

// ---- one parameter (read, write) ----

struct ParameterResult {
  std::string name;
  std::int64_t index = -1;
  int response_code = -1;
  int device_status = -1;
  ShownValue shown;
  std::vector<std::string> notes;
};
// Reads the parameter with command 170 (and the parameters that decide how
// it is shown). Throws ValueError for a name that is no device parameter,
// JobFailure for a failure of the device or the link.
ParameterResult ReadParameter(DeviceJobs& jobs, const std::string& name);
// Reads what decides whether the parameter may be written, checks the
// value (type: ValueError; limits, entries, length, read only, not in use:
// JobFailure, nothing sent), then writes it with command 171.
ParameterResult WriteParameter(DeviceJobs& jobs, const std::string& name, const std::string& typed);

// Why the module forbids writing the variable under the host's present
// values (read only, or not in use), with the values that decide it, in
// words; nullopt when it may be written.
std::optional<std::string> WhyNotWritable(Host& host, const std::string& name);

// Reads from the device the parameters NAME's attributes (and validity)
// depend on, until no new one turns up; notes what could not be read.
void ReadParametersBehind(DeviceJobs& jobs, const std::string& name, std::vector<std::string>& notes);

// A value before and after, as a technician reads both.
struct Change {
  std::string name;
  std::string label;
  ShownValue before, after;
};

// ---- datasets (upload, download, diff, menu offline) ----

// The version 2 dataset of the values the steps read (no tables).
Json MakeDataset(Host& host, const std::vector<Step>& steps);

// Refuses (JobFailure naming `source`) a dataset made for another maker or
// model than the module describes: its values would be read, shown and
// written back under a description that is not theirs.
void CheckDatasetModel(Host& host, const Dataset& dataset, const std::string& source);

// Parses and checks a dataset's text (either version, see host/dataset.h):
// its shape, its maker and model (CheckDatasetModel), that every value is
// of its variable's type (ValueError texts become JobFailure, naming
// `source`), and loads the values into the host. Returns the dataset's
// identity object.
Json LoadDataset(Host& host, const std::string& text, const std::string& source);

struct UploadOptions {
  bool tables = true;           // read both linearisation tables too
  std::string made_by = "ddhost";  // the host's name and version, for the file
  std::string job = "upload";      // the job the user ran, named when the device is refused
};
// The device's configuration as a version 2 dataset, after the upload
// check, with both linearisation tables read through the module's table
// methods. Throws JobFailure (nothing to keep) when any value could not be read.
Json UploadDataset(DeviceJobs& jobs, const UploadOptions& options = {});
// The same as the file holds it, written without building the document.
DatasetText UploadDatasetText(DeviceJobs& jobs, const UploadOptions& options = {});

// Both linearisation tables read from the device through the module's
// table read methods; JobFailure when one does not complete.
std::vector<DatasetTable> ReadTables(DeviceJobs& jobs);

struct DownloadOptions {
  bool rollback = true;  // keep the device's configuration first, write it back on a refusal
  bool dry_run = false;  // check everything and say what would be written; write nothing
  bool changed = false;  // write only what differs from the device
  bool tables = true;    // write the dataset's linearisation tables after its values
};
struct DownloadResult {
  std::size_t written = 0;
  std::size_t skipped = 0;  // read only for the host
  std::vector<std::string> notes;
  // What is (dry run: would be) written, in order: device value -> dataset value.
  std::vector<Change> planned;
  std::vector<int> tables;  // tables written (dry run: that would be)
  std::size_t unchanged = 0;  // values left out because the device holds them already
  std::vector<std::string> written_names;  // the parameters written, in order
};
// Checks the whole dataset (shape, identity against the connected device,
// every value to be written), keeps the device's configuration, runs the
// download check and writes the download list, then the dataset's tables.
// On a refused write the kept values are written back and the failure names
// what still differs.
DownloadResult DownloadDataset(DeviceJobs& jobs, const std::string& text, const std::string& source,
                               const DownloadOptions& options);

struct Difference {
  std::string name;
  std::string label;
  std::optional<ShownValue> a, b;  // nullopt: the side does not hold it
};
struct TableDifference {
  int table = 0;
  const DatasetTable* a = nullptr;  // null: the side holds no such table
  const DatasetTable* b = nullptr;
};
struct DiffResult {
  std::vector<Difference> values;  // in the first side's order, then the second's own
  std::vector<TableDifference> tables;
  bool empty() const { return values.empty() && tables.empty(); }
};
// What differs between two datasets, each value shown with the settings of
// its own side (an entry's text as that side's configuration names it).
// Loads both into the host (the second last). Throws JobFailure for a value
// of the wrong type.
DiffResult DiffDatasets(Host& host, const Dataset& a, const std::string& a_source, const Dataset& b,
                        const std::string& b_source);

// ---- edit ----

struct EditResult {
  std::vector<Change> changes;  // device parameters (online) or host values (offline) that changed
  std::vector<std::string> notes;
  // Set when the value went in but one of its actions failed: the job did
  // not do all that was asked.
  std::string failed;
};
// Online: reads the device's configuration, checks the value and that the
// module lets it be written now, writes it, runs its actions, and reads
// back what changed. Offline: the host's values only.
EditResult EditValue(DeviceJobs& jobs, const std::string& name, const std::string& typed, bool online);

// ---- linearisation tables ----

struct TableResult {
  int table = 0;
  std::string status;  // the transfer's state in words ("read from the device")
  Variant count;       // the points in use, as the device holds the count
  std::vector<std::pair<Variant, Variant>> points;
};
// The points in use of a table (the rest 0:0) as the table write counts
// them: up to the first point from point 2 on that is 0:0; all 32 without one.
int TablePointCount(const std::vector<std::pair<double, double>>& points);
// Why a table of these points (the rest 0:0) must not be written: a point
// whose X or Y its variable does not take (type, limits), or a point count
// the device does not take, checked as a value written alone is checked;
// nullopt when all fit. Needs no device.
std::optional<std::string> CheckTable(Host& host, int table, const std::vector<std::pair<double, double>>& points);
// Checks the device's identity, then runs the module's table read (then
// reads the count) or write method; a write is checked with CheckTable
// before the method runs (JobFailure, nothing written). A
// failed write runs its abort method and takes the device out of download
// mode where the link allows, then fails saying the table is incomplete.
TableResult TableTransfer(DeviceJobs& jobs, int table, bool write,
                          const std::vector<std::pair<double, double>>& points);

}  // namespace host
