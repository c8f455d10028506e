// Two configurations compared value by value, each shown as its own
// settings make it read.
#include <set>

#include "host/jobs.h"
#include "host/typed_value.h"

namespace host {
namespace {

// Equal variants match. Text or empty on either side is otherwise a difference. Numbers match when
// they are equal as floats, so 1.0000000001 and 1.0 count as the same.
bool SameValue(const Variant& a, const Variant& b) {
  if (a == b) return true;
  if (a.IsText() || b.IsText() || a.IsEmpty() || b.IsEmpty()) return false;
  return static_cast<float>(a.AsDouble()) == static_cast<float>(b.AsDouble());
}

// Points are compared pairwise at float precision up to the shorter length, and then the lengths
// must agree. A table that is a prefix of the other therefore differs.
bool SameTable(const DatasetTable& a, const DatasetTable& b) {
  for (std::size_t n = 0; n < a.points.size() && n < b.points.size(); ++n) {
    if (static_cast<float>(a.points[n].first) != static_cast<float>(b.points[n].first) ||
        static_cast<float>(a.points[n].second) != static_cast<float>(b.points[n].second)) {
      return false;
    }
  }
  return a.points.size() == b.points.size();
}

struct Side {
  std::map<std::string, Variant> values;
  std::map<std::string, ShownValue> shown;
};

// The side's values in the host, read by their variables' types, and shown.
Side Load(Host& host, const Dataset& dataset, const std::string& source) {
  // The first pass sets every value plainly, so that each typed read in the second pass sees the
  // dataset's other values already in place. Raw values that are neither numbers nor strings are
  // skipped there. The third pass reads back what the host holds.
  Side side;
  for (const auto& [name, raw] : dataset.values) {
    if (!host.FindVariable(name)) throw JobFailure(source + " names an unknown variable: " + name);
    if (raw.is_number_integer()) host.SetValue(name, Variant(raw.get<std::int64_t>()));
    else if (raw.is_number()) host.SetValue(name, Variant(raw.get<double>()));
    else if (raw.is_string()) host.SetValue(name, Variant(raw.get<std::string>()));
  }
  for (const auto& [name, raw] : dataset.values) {
    try {
      host.SetValue(name, ReadTypedJson(host, name, raw));
    } catch (const ValueError& e) {
      throw JobFailure(source + ": " + e.what());
    }
  }
  for (const auto& [name, raw] : dataset.values) {
    side.values[name] = host.GetValue(name);
    side.shown[name] = Show(host, name);
  }
  return side;
}

}  // namespace

// Both sides load into the same host, first a and then b. Each side's shown texts are captured
// during its own load, before the other side overwrites the values.
DiffResult DiffDatasets(Host& host, const Dataset& a, const std::string& a_source, const Dataset& b,
                        const std::string& b_source) {
  const Side first = Load(host, a, a_source);
  const Side second = Load(host, b, b_source);
  DiffResult out;
  std::vector<std::string> order;
  std::set<std::string> seen;
  for (const auto& [name, raw] : a.values) {
    if (seen.insert(name).second) order.push_back(name);
  }
  for (const auto& [name, raw] : b.values) {
    if (seen.insert(name).second) order.push_back(name);
  }
  // Names come in a's order and then b's new names. A name missing from one side is always
  // reported, with that side left empty.
  for (const auto& name : order) {
    const auto in_a = first.values.find(name);
    const auto in_b = second.values.find(name);
    if (in_a != first.values.end() && in_b != second.values.end() && SameValue(in_a->second, in_b->second)) continue;
    Difference d{name, LabelOf(host, name), std::nullopt, std::nullopt};
    if (in_a != first.values.end()) d.a = first.shown.at(name);
    if (in_b != second.values.end()) d.b = second.shown.at(name);
    out.values.push_back(std::move(d));
  }
  // Tables 1 and 2 are checked. One that is absent on both sides is skipped. One that is present
  // on only one side is always reported.
  for (int table : {1, 2}) {
    const DatasetTable* ta = a.Table(table);
    const DatasetTable* tb = b.Table(table);
    if (!ta && !tb) continue;
    if (ta && tb && SameTable(*ta, *tb)) continue;
    out.tables.push_back({table, ta, tb});
  }
  return out;
}

}  // namespace host
