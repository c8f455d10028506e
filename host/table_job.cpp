// The linearisation tables read from the device or written into it through
// the module's table methods, every point and the point count checked first.
#include "host/jobs.h"
#include "host/typed_value.h"

namespace host {
namespace {

// The table methods' status values, as the methods set them.
constexpr std::int64_t kExitReadTable = 8;
constexpr std::int64_t kExitWriteTable = 10;

std::string PointName(char axis, int n, int table) {
  return std::string("Param_Calc_Lin") + axis + "_" + std::to_string(n) + "_" + std::to_string(table - 1);
}

std::string CountName(int table) { return "Param_Calc_LinCount_" + std::to_string(table - 1); }

// The variables the table write puts the count into: calculated value 2
// keeps its count under a second name as well.
std::vector<std::string> CountNames(int table) {
  if (table == 1) return {CountName(1)};
  return {CountName(2), "Param_Math2_Calc_LinCount"};
}

std::pair<double, double> PointOf(const std::vector<std::pair<double, double>>& points, int n) {
  return n <= static_cast<int>(points.size()) ? points[static_cast<std::size_t>(n - 1)]
                                              : std::pair<double, double>{0, 0};
}

// The module names the states of a table transfer by their internal names
// only (EXIT_READ_TABLE); these are the words a technician reads instead.
std::string StatusWords(DeviceJobs& jobs, const std::string& variable, std::int64_t status) {
  switch (status) {
    case 0: return "idle";
    case 6: return "write cancelled";
    case 7: return "being read";
    case kExitReadTable: return "read from the device";
    case 9: return "being written";
    case kExitWriteTable: return "written into the device";
    case 19: return "being activated";
    case 20: return "activated";
    case 21: return "invalid (its transfer broke off)";
    default: return jobs.EnumText(variable, status);
  }
}

}  // namespace

int TablePointCount(const std::vector<std::pair<double, double>>& points) {
  // As the table methods count: the device holds the points as floats.
  for (int n = 2; n <= kTablePoints; ++n) {
    const auto [x, y] = PointOf(points, n);
    if (static_cast<float>(x) == 0 && static_cast<float>(y) == 0) return n - 1;
  }
  return kTablePoints;
}

std::optional<std::string> CheckTable(Host& host, int table, const std::vector<std::pair<double, double>>& points) {
  if (points.size() > static_cast<std::size_t>(kTablePoints)) {
    return "a table holds at most " + std::to_string(kTablePoints) + " points, not " + std::to_string(points.size());
  }
  for (int n = 1; n <= kTablePoints; ++n) {
    const auto [x, y] = PointOf(points, n);
    for (const auto& [axis, value] : {std::pair{'X', x}, std::pair{'Y', y}}) {
      if (auto why = CheckForDevice(host, PointName(axis, n, table), Variant(value))) {
        return "point " + std::to_string(n) + ": " + *why;
      }
    }
  }
  const int count = TablePointCount(points);
  for (const auto& name : CountNames(table)) {
    if (auto why = CheckForDevice(host, name, Variant(std::int64_t{count}))) {
      return std::to_string(count) + (count == 1 ? " point" : " points") +
             " in use (a table ends before its first 0:0 point from point 2 on): " + *why;
    }
  }
  return std::nullopt;
}

TableResult TableTransfer(DeviceJobs& jobs, int table, bool write,
                          const std::vector<std::pair<double, double>>& points) {
  Host& host = jobs.host();
  const std::string suffix = table == 1 ? "_00" : "_01";
  const std::string what = std::string("table ") + (write ? "write " : "read ") + std::to_string(table);
  // Whether this is the device the module describes comes first, as in
  // every job; then nothing unfit goes to it: the method writes every point
  // and the count it makes of them, whatever they are.
  if (auto why = jobs.Attach()) throw JobFailure(what + ": " + *why);
  if (write) {
    if (auto why = CheckTable(host, table, points)) throw JobFailure(what + ": " + *why + "; nothing was written");
    for (int n = 1; n <= kTablePoints; ++n) {
      const auto [x, y] = PointOf(points, n);
      host.SetValue(PointName('X', n, table), Variant(x));
      host.SetValue(PointName('Y', n, table), Variant(y));
    }
    host.SetValue("__DDC__abort_process", Variant(std::int64_t{0}));
  }
  const std::string method = (write ? "WriteTableToDevice" : "ReadTableFromDevice") + suffix;
  jobs.runtime().Execute(method);
  const auto failure = jobs.runtime().first_failure();
  TableResult r;
  r.table = table;
  const std::string status_variable = "StatusCallback" + suffix;
  const std::int64_t status = host.GetValue(status_variable).AsInt();
  r.status = StatusWords(jobs, status_variable, status);
  const std::int64_t refused = write ? host.GetValue("__DDC__abort_process").AsInt() : 0;
  const std::int64_t done = write ? kExitWriteTable : kExitReadTable;
  if (refused == 0 && status == done && !failure) {
    // The read method moves the points only; the count is a parameter of
    // its own. The write method has just written the count it made.
    if (!write) {
      const Step read = jobs.Read(CountName(table));
      if (!read.ok) throw JobFailure(what + ": read " + CountName(table) + ": " + read.message);
    }
    r.count = host.GetValue(CountName(table));
    for (int n = 1; n <= kTablePoints; ++n) {
      r.points.emplace_back(host.GetValue(PointName('X', n, table)), host.GetValue(PointName('Y', n, table)));
    }
    return r;
  }
  std::string why = refused != 0 ? jobs.EnumText("__DDC__abort_process", refused)
                                 : failure ? failure->operation + ": " + failure->reason : r.status;
  if (!write) throw JobFailure(what + " did not complete: " + why);
  // The write method leaves the device in download mode and registers no
  // abort method; the host runs it and takes the device out of that mode.
  // The abort method only marks the table invalid in the host; the write of
  // Param_Download is tried even after a lost link, which may be back.
  jobs.runtime().Execute("abort_" + method);
  host.SetValue("Param_Download", Variant(std::int64_t{0}));
  const Step out = jobs.Write("Param_Download");
  const std::string after = out.ok ? "; the device was taken out of download mode"
                                   : "; the device could not be taken out of download mode (" + out.message + ")";
  throw JobFailure(what + " failed (" + why + ")" + after + "; the device's table " + std::to_string(table) +
                   " is incomplete: write it again");
}

}  // namespace host
