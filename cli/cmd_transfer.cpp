// ddhost upload / download / edit / table: the host's jobs over the
// connected device, each running the methods the device description
// attaches to it.
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/changes.h"
#include "cli/cli.h"
#include "cli/progress.h"
#include "cli/value_text.h"
#include "cli/sim_clock.h"
#include "device/simulated_quendal.h"
#include "host/transfer.h"

namespace cli {
namespace {

struct JobOptions {
  std::vector<std::string> sets;
  std::vector<std::string> device_sets;
  bool trace = false;
  bool json = false;
  std::string out;
  std::string file;
  std::string name;
  std::string value;
  bool offline = false;
  std::string action;
  int table = 0;
  std::vector<std::string> points;
};

void AddCommon(CLI::App* cmd, JobOptions& o) {
  cmd->add_option("--set", o.sets, "Assign a host variable first: NAME=VALUE (repeatable)");
  cmd->add_option("--device-set", o.device_sets,
                  "Assign a parameter of the simulated device first: NAME=VALUE (repeatable)");
  cmd->add_flag("--trace", o.trace, "Also print what the methods did (to standard error)");
}

// A session with its method runtime, delays on the simulated device's clock.
struct Job {
  Session session;
  std::unique_ptr<host::MethodRuntime> runtime;
  std::unique_ptr<host::DeviceJobs> jobs;
  bool trace = false;

  Job(GlobalOptions& options, const JobOptions& o) : session(OpenSession(options)), trace(o.trace) {
    // The temperature actions copy these texts into an input's unit; the
    // module never assigns them, so the host gives them their units.
    for (auto [name, text] : {std::pair{"loc_Celsuis_string", "°C"}, {"loc_Fahrenheit_string", "°F"},
                              {"loc_Kelvin_string", "K"}}) {
      session.host->SetValue(name, host::Variant(std::string(text)));
    }
    ApplySets(*session.host, o.sets);
    ApplyDeviceSets(session, o.device_sets);
    runtime = std::make_unique<host::MethodRuntime>(*session.host);
    if (session.sim) runtime->SetClock(std::make_shared<cli::SimClock>(session.sim));
    jobs = std::make_unique<host::DeviceJobs>(*session.host, *runtime);
  }
  host::Host& host() { return *session.host; }

  void Connect() {
    if (auto why = jobs->Connect()) throw JobError("cannot reach the device: " + *why);
  }
  void FlushTrace() {
    if (trace) {
      for (const auto& line : runtime->trace()) std::cerr << line << '\n';
    }
    runtime->ClearTrace();
  }
};

// Reports the steps that failed; true when there were any.
bool ReportFailures(const host::TransferReport& report, const char* verb) {
  for (const auto& step : report.steps) {
    if (!step.ok) std::cerr << "ddhost: could not " << verb << ' ' << step.variable << ": " << step.message << '\n';
  }
  return report.failures() != 0;
}

host::Json Dataset(host::Host& h, const std::vector<host::Step>& steps) {
  host::Json values = host::Json::object();
  for (const auto& step : steps) values[step.variable] = host::VariantJson(h.GetValue(step.variable));
  host::Json device = host::Json::object();
  for (const char* name : {"manufacturer_id", "device_type", "device_id", "universal_revision",
                           "transmitter_revision", "software_revision", "hardware_revision"}) {
    device[name] = host::VariantJson(h.GetValue(name));
  }
  return {{"device", device}, {"values", values}};
}

int Upload(GlobalOptions& options, const JobOptions& o) {
  Job job(options, o);
  const auto report = job.jobs->Upload();
  job.FlushTrace();
  if (report.refused()) throw JobError("upload refused: " + report.abort_text);
  const bool failed = ReportFailures(report, "read");
  const std::string doc = Dataset(job.host(), report.steps).dump(2) + "\n";
  if (o.out.empty()) {
    std::cout << doc;
  } else {
    std::ofstream out(o.out, std::ios::trunc);
    if (!(out << doc)) throw JobError("cannot write " + o.out);
    std::cout << "uploaded " << report.steps.size() << " values to " << o.out << '\n';
  }
  if (failed) throw JobError(std::to_string(report.failures()) + " values could not be read");
  return kExitOk;
}

host::Variant FromJson(const nlohmann::json& v) {
  if (v.is_number_integer()) return host::Variant(v.get<std::int64_t>());
  if (v.is_number()) return host::Variant(v.get<double>());
  if (v.is_string()) return host::Variant(v.get<std::string>());
  if (v.is_null()) return host::Variant();
  throw JobError("a dataset value must be a number, a text or null, not " + v.dump());
}

void LoadDataset(host::Host& h, const std::string& path) {
  std::ifstream in(path);
  if (!in) throw JobError("cannot read " + path);
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(in);
  } catch (const std::exception& e) {
    throw JobError(path + " is no dataset: " + e.what());
  }
  const auto& values = doc.contains("values") ? doc["values"] : doc;
  if (!values.is_object()) throw JobError(path + " is no dataset: expected an object of values");
  for (const auto& [name, value] : values.items()) {
    if (!h.FindVariable(name)) throw JobError(path + " names an unknown variable: " + name);
    h.SetValue(name, FromJson(value));
  }
}

int Download(GlobalOptions& options, const JobOptions& o) {
  Job job(options, o);
  LoadDataset(job.host(), o.file);
  job.Connect();
  const auto report = job.jobs->Download();
  job.FlushTrace();
  if (report.refused()) throw JobError("download refused: " + report.abort_text);
  if (ReportFailures(report, "write")) {
    throw JobError(std::to_string(report.failures()) + " of " + std::to_string(report.steps.size()) +
                   " values could not be written");
  }
  std::size_t skipped = 0;
  for (const auto& step : report.steps) skipped += step.skipped ? 1 : 0;
  std::cout << "downloaded " << report.steps.size() - skipped << " values";
  if (skipped != 0) std::cout << " (" << skipped << " read only, not written)";
  std::cout << '\n';
  return kExitOk;
}

int Edit(GlobalOptions& options, const JobOptions& o) {
  Job job(options, o);
  host::Host& h = job.host();
  if (!h.FindVariable(o.name)) throw UsageError("unknown variable: " + o.name);
  if (!o.offline) {
    job.Connect();
    // The actions read related values: start from the device's configuration.
    const auto upload = job.jobs->Upload();
    if (upload.refused()) throw JobError("cannot read the device's configuration: " + upload.abort_text);
    ReportFailures(upload, "read");
    job.runtime->ClearTrace();
  } else {
    h.SetValue("loc_isOnline", host::Variant(std::int64_t{0}));
  }
  const Values values_before = HostValues(h);
  const Values device_before = DeviceValues(job.session);
  const host::Variant value = ValueFor(h, o.name, o.value);
  const auto step = job.jobs->Edit(o.name, value, !o.offline);
  for (const auto& line : job.runtime->trace()) std::cout << line << '\n';
  PrintChanges("values", values_before, HostValues(h));
  if (!o.offline) PrintChanges("device", device_before, DeviceValues(job.session));
  if (!step.ok) throw JobError("write " + o.name + ": " + step.message);
  return kExitOk;
}

// Points given as "X:Y" pairs, in point order.
std::vector<std::pair<double, double>> ParsePoints(const std::vector<std::string>& texts) {
  std::vector<std::pair<double, double>> points;
  for (const auto& t : texts) {
    std::istringstream in(t);
    double x = 0, y = 0;
    char colon = 0;
    if (!(in >> x >> colon >> y) || colon != ':' || !in.eof()) {
      throw UsageError("a point is X:Y, got '" + t + "'");
    }
    points.emplace_back(x, y);
  }
  if (points.size() > 32) throw UsageError("a table holds at most 32 points");
  return points;
}

std::string PointName(char axis, int n, int table) {
  return std::string("Param_Calc_Lin") + axis + "_" + std::to_string(n) + "_" + std::to_string(table);
}

int Table(GlobalOptions& options, const JobOptions& o) {
  if (o.table != 1 && o.table != 2) throw UsageError("the table is 1 or 2");
  Job job(options, o);
  host::Host& h = job.host();
  const int t = o.table - 1;
  const std::string suffix = t == 0 ? "_00" : "_01";
  const bool write = o.action == "write";
  job.Connect();
  if (write) {
    const auto points = ParsePoints(o.points);
    for (int n = 1; n <= 32; ++n) {
      const auto p = n <= static_cast<int>(points.size()) ? points[n - 1] : std::pair<double, double>{0, 0};
      h.SetValue(PointName('X', n, t), host::Variant(p.first));
      h.SetValue(PointName('Y', n, t), host::Variant(p.second));
    }
    h.SetValue("__DDC__abort_process", host::Variant(std::int64_t{0}));
  }
  {
    const auto bar = ShowTableProgress(*job.runtime, o.json);
    job.runtime->Execute((write ? "WriteTableToDevice" : "ReadTableFromDevice") + suffix);
  }
  job.FlushTrace();
  const std::int64_t status = h.GetValue("StatusCallback" + suffix).AsInt();
  const std::string status_text = job.jobs->EnumText("StatusCallback" + suffix, status);
  if (write && h.GetValue("__DDC__abort_process").AsInt() != 0) {
    throw JobError("table write refused: " +
                   job.jobs->EnumText("__DDC__abort_process", h.GetValue("__DDC__abort_process").AsInt()));
  }
  const std::int64_t done = write ? 10 : 8;  // EXIT_WRITE_TABLE, EXIT_READ_TABLE
  if (status != done) throw JobError("table " + o.action + " did not complete (" + status_text + ")");
  const std::string count = t == 0 ? "Param_Calc_LinCount_0" : "Param_Calc_LinCount_1";
  host::Json points = host::Json::array();
  for (int n = 1; n <= 32; ++n) {
    points.push_back({host::VariantJson(h.GetValue(PointName('X', n, t))),
                      host::VariantJson(h.GetValue(PointName('Y', n, t)))});
  }
  if (o.json) {
    std::cout << host::Json{{"table", o.table}, {"status", status_text},
                            {"count", host::VariantJson(h.GetValue(count))}, {"points", points}}
                     .dump()
              << '\n';
    return kExitOk;
  }
  std::cout << "table " << o.table << ": " << status_text << ", " << h.GetValue(count).AsText()
            << " points in use\n";
  for (int n = 1; n <= 32; ++n) {
    std::cout << n << ": " << points[n - 1][0].dump() << " " << points[n - 1][1].dump() << '\n';
  }
  return kExitOk;
}

const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto up = std::make_shared<JobOptions>();
  auto* upload = app.add_subcommand(
      "upload",
      "Read the device's configuration (the upload list) after the upload check, and print it as a "
      "dataset (JSON) or write it to a file");
  upload->add_option("--out", up->out, "Write the dataset to this file instead of standard output");
  AddCommon(upload, *up);
  upload->callback([&options, up] { options.exit_code = Guard([&] { return Upload(options, *up); }); });

  auto down = std::make_shared<JobOptions>();
  auto* download = app.add_subcommand(
      "download",
      "Write a dataset (as upload makes it) into the device: the download check, every value of the "
      "download list in order, then the closing step");
  download->add_option("FILE", down->file, "Dataset file")->required();
  AddCommon(download, *down);
  download->callback([&options, down] { options.exit_code = Guard([&] { return Download(options, *down); }); });

  auto ed = std::make_shared<JobOptions>();
  auto* edit = app.add_subcommand(
      "edit",
      "Edit one value as a user does: online it reads the device's configuration, writes the value "
      "and runs its post-write and post-edit actions; prints the actions' trace and what changed");
  edit->add_option("NAME", ed->name, "Variable, e.g. Param_AI_SignalType_0")->required();
  edit->add_option("VALUE", ed->value, "New value: a number, text, or an enumeration entry's English text")
      ->required();
  edit->add_flag("--offline", ed->offline, "Offline work: no device, only the host's values");
  AddCommon(edit, *ed);
  edit->callback([&options, ed] { options.exit_code = Guard([&] { return Edit(options, *ed); }); });

  auto tb = std::make_shared<JobOptions>();
  auto* table = app.add_subcommand(
      "table", "Read a linearisation table from the device, or write one into it (1: calculated value 1, 2: calculated value 2)");
  table->add_option("ACTION", tb->action, "read or write")->required()->check(CLI::IsMember({"read", "write"}));
  table->add_option("TABLE", tb->table, "1 or 2")->required();
  table->add_option("--point", tb->points, "Write: a point X:Y, in order (repeatable; the rest are 0:0)");
  table->add_flag("--json", tb->json, "Print one JSON document");
  AddCommon(table, *tb);
  table->callback([&options, tb] { options.exit_code = Guard([&] { return Table(options, *tb); }); });
});

}  // namespace
}  // namespace cli
