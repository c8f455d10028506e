// The dataset file of both versions: written as version 2, read as either.
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "hart/unambiguous_json.h"
#include "host/audit_log.h"
#include "host/dataset.h"
#include "host/json_writer.h"
#include "host/transfer.h"

namespace host {
namespace {

// Written as the "format" member of every file; ParseDataset goes by "version" and does not check
// it.
constexpr const char* kFormat = "ddhost dataset";
// The identity members written from the host's values when no device object is given, in this
// order.
constexpr const char* kIdentity[] = {"manufacturer_id", "device_type", "device_id", "tag", "universal_revision",
                                     "transmitter_revision", "software_revision", "hardware_revision"};

[[noreturn]] void NoDataset(const std::string& source, const std::string& why) {
  throw JobFailure(source + " is no dataset: " + why);
}

// Whether a JSON value is a whole number from `low` to `high`, told before
// any conversion: nlohmann-json's get<int>() cuts a larger number down to
// one that might pass.
bool WholeIn(const Json& v, std::int64_t low, std::int64_t high) {
  // A non-positive low skips the lower check, since every unsigned value meets it and casting a
  // negative low would wrap; for example, 70000 against 0 to 65535 is false.
  if (v.is_number_unsigned()) {
    const std::uint64_t n = v.get<std::uint64_t>();
    return n <= static_cast<std::uint64_t>(high) && (low <= 0 || n >= static_cast<std::uint64_t>(low));
  }
  // Fractions such as 1.5, strings and null are never whole numbers here.
  if (!v.is_number_integer()) return false;
  const std::int64_t n = v.get<std::int64_t>();
  return low <= n && n <= high;
}

// The identity values a dataset names, each in the range its field in
// commands 0 and 13 has (manufacturer and device type: the 16-bit HART 7
// fields; device id: 24 bits).
void CheckNamedDevice(const Json& device, const std::string& source) {
  for (const char* key : {"manufacturer_id", "device_type"}) {
    // The type is checked before the range so that a missing or fractional value gets its own
    // message.
    if (!device.contains(key) || !device[key].is_number_integer()) {
      throw JobFailure(source + " is no dataset: its \"device\" object has no whole-number " + key);
    }
    if (!WholeIn(device[key], 0, 0xFFFF)) {
      NoDataset(source, "its " + std::string(key) + " " + device[key].dump() + " is outside 0 to 65535");
    }
  }
  // device_id is optional: absent or null passes, and only a given value must fit 24 bits.
  if (device.contains("device_id") && !device["device_id"].is_null() && !WholeIn(device["device_id"], 0, 0xFFFFFF)) {
    NoDataset(source, "its device_id " + device["device_id"].dump() + " is no whole number from 0 to 16777215");
  }
}

DatasetTable ReadTable(const Json& t, const std::string& source) {
  DatasetTable out;
  if (!t.is_object() || !t.contains("table") || !t["table"].is_number_integer() ||
      (t["table"] != 1 && t["table"] != 2) || !t.contains("points") || !t["points"].is_array() ||
      t["points"].size() > static_cast<std::size_t>(kTablePoints)) {
    NoDataset(source, "a table needs \"table\" (1 or 2) and at most 32 \"points\"");
  }
  out.table = t["table"].get<int>();
  // count is optional and stays null when the table does not give one.
  out.count = t.value("count", Json());
  if (!out.count.is_null() && !WholeIn(out.count, 0, kTablePoints)) {
    NoDataset(source, "the count of table " + std::to_string(out.table) + " (" + out.count.dump() +
                          ") is no whole number from 0 to 32");
  }
  for (const auto& p : t["points"]) {
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
      NoDataset(source, "a point of table " + std::to_string(out.table) + " is no pair of numbers [X, Y]");
    }
    out.points.emplace_back(p[0].get<double>(), p[1].get<double>());
  }
  // Every table read holds exactly 32 points; for example, a table giving 3 points gets 29 pairs
  // (0, 0) appended.
  out.points.resize(kTablePoints, {0.0, 0.0});
  return out;
}

}  // namespace

// Linear search returning the first match; the pointer stays valid while values is not changed.
const Json* Dataset::Raw(const std::string& name) const {
  for (const auto& [n, v] : values) {
    if (n == name) return &v;
  }
  return nullptr;
}

const DatasetTable* Dataset::Table(int table) const {
  for (const auto& t : tables) {
    if (t.table == table) return &t;
  }
  return nullptr;
}

std::string ValueText(const ShownValue& shown) {
  // An enumeration's entry text comes before a string value, and either comes before the formatted
  // number.
  if (shown.description) return *shown.description;
  if (shown.value.is_string()) return shown.value.get<std::string>();
  return shown.text;
}

Dataset ParseDataset(const std::string& text, const std::string& source) {
  Json doc;
  try {
    doc = hart::ParseUnambiguous<Json>(text);
  } catch (const Json::parse_error& e) {
    throw JobFailure(source + " is no dataset: its JSON is damaged near byte " + std::to_string(e.byte) +
                     "; make it again with ddhost upload");
  } catch (const hart::RepeatedKey& e) {
    throw JobFailure(source + " is ambiguous: " + e.what() + "; keep the one meant and remove the other");
  }
  if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
    throw JobFailure(source + " is no dataset: it has no \"values\" object; make it with ddhost upload");
  }
  if (!doc.contains("device") || !doc["device"].is_object()) {
    throw JobFailure(source + " is no dataset: it has no \"device\" object naming the device it was made for");
  }
  CheckNamedDevice(doc["device"], source);
  Dataset out;
  // A file without "version" stays at version 1.
  if (doc.contains("version")) {
    const Json& version = doc["version"];
    // Two distinct messages: version 0 or a fraction is malformed, while version 3 is valid but
    // newer than this reader.
    if (!WholeIn(version, 1, INT64_MAX)) NoDataset(source, "its \"version\" is no whole number from 1 up");
    if (!WholeIn(version, 1, kDatasetVersion)) {
      throw JobFailure(source + " is a dataset of version " + version.dump() + ", newer than this ddhost reads (" +
                       std::to_string(kDatasetVersion) + "); use a newer ddhost");
    }
    out.version = version.get<int>();
  }
  out.device = doc["device"];
  for (const auto& [name, value] : doc["values"].items()) {
    // An object must hold "raw"; a bare value is taken as the raw value itself, which is how
    // version 1 files read.
    if (value.is_object()) {
      if (!value.contains("raw")) NoDataset(source, "the value of " + name + " has no \"raw\"");
      out.values.emplace_back(name, value["raw"]);
    } else {
      out.values.emplace_back(name, value);
    }
  }
  if (doc.contains("tables")) {
    if (!doc["tables"].is_array()) NoDataset(source, "its \"tables\" is no list");
    for (const auto& t : doc["tables"]) {
      DatasetTable table = ReadTable(t, source);
      // Each table number may appear once; Table finds the earlier one read.
      if (out.Table(table.table)) NoDataset(source, "it holds table " + std::to_string(table.table) + " twice");
      out.tables.push_back(std::move(table));
    }
  }
  return out;
}

namespace {

// The version 2 document, written as it is made. A name given twice keeps
// its first place, as a member of a JSON object can only once.
void WriteDataset(JsonWriter& out, Host& host, const std::vector<std::string>& names,
                  const std::vector<DatasetTable>& tables, const std::string& made_by, const Json* given,
                  std::size_t& values) {
  out.BeginObject();
  out.Member("format", kFormat).Member("version", kDatasetVersion);
  out.Key("made").BeginObject().Member("time", AuditNow()).Member("host", made_by).EndObject();
  out.Key("device");
  if (given) {
    // A given device object is written as it stands, unchecked.
    out.Value(*given);
  } else {
    out.BeginObject();
    for (const std::string name : kIdentity) {
      const ShownValue shown = Show(host, name);
      out.KeyText(name).Value(shown.value);
      if (shown.description) {
        // The description key is "manufacturer" for manufacturer_id and name + "_text" otherwise,
        // such as device_type_text.
        out.KeyText(name == "manufacturer_id" ? "manufacturer" : name + "_text").String(*shown.description);
      }
    }
    out.EndObject();
  }
  out.Key("values").BeginObject();
  // Views into names, which outlive this call.
  std::unordered_set<std::string_view> written;
  for (const auto& name : names) {
    if (!written.insert(name).second) continue;
    const auto [label, shown] = ShowLabelled(host, name);
    out.KeyText(name).BeginObject();
    out.Key("raw").Value(shown.value);
    out.Member("label", label).Member("text", ValueText(shown)).Member("unit", shown.unit.value_or(""));
    out.EndObject();
  }
  out.EndObject();
  // Counts distinct names, so a name given twice counts once.
  values = written.size();
  // An empty list of tables leaves out the "tables" member altogether.
  if (!tables.empty()) {
    out.Key("tables").BeginArray();
    for (const auto& t : tables) {
      out.BeginObject().Member("table", t.table);
      out.Key("count").Value(t.count);
      out.Key("points").BeginArray();
      // Points are written as the caller holds them; nothing pads them to 32 here.
      for (const auto& [x, y] : t.points) out.BeginArray().Double(x).Double(y).EndArray();
      out.EndArray().EndObject();
    }
    out.EndArray();
  }
  out.EndObject();
}

}  // namespace

DatasetText WriteDatasetText(Host& host, const std::vector<std::string>& names,
                             const std::vector<DatasetTable>& tables, const std::string& made_by,
                             const Json* device) {
  // The second argument indents members by two spaces, as the file holds them.
  JsonWriter out(nullptr, 2);
  DatasetText written;
  WriteDataset(out, host, names, tables, made_by, device, written.values);
  written.text.reserve(out.text().size() + 1);
  written.text.append(out.text()).push_back('\n');
  return written;
}

Json DatasetDocument(Host& host, const std::vector<std::string>& names, const std::vector<DatasetTable>& tables,
                     const std::string& made_by, const Json* device) {
  JsonWriter out;
  std::size_t values = 0;
  WriteDataset(out, host, names, tables, made_by, device, values);
  // Writing text and parsing it back keeps this document identical to what WriteDatasetText
  // writes.
  return Json::parse(out.text());
}

}  // namespace host
