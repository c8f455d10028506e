// The dataset file of both versions: written as version 2, read as either.
#include <string_view>
#include <unordered_set>

#include "host/audit_log.h"
#include "host/dataset.h"
#include "host/json_writer.h"
#include "host/transfer.h"

namespace host {
namespace {

constexpr const char* kFormat = "ddhost dataset";
constexpr const char* kIdentity[] = {"manufacturer_id", "device_type", "device_id", "tag", "universal_revision",
                                     "transmitter_revision", "software_revision", "hardware_revision"};

[[noreturn]] void NoDataset(const std::string& source, const std::string& why) {
  throw JobFailure(source + " is no dataset: " + why);
}

DatasetTable ReadTable(const Json& t, const std::string& source) {
  DatasetTable out;
  if (!t.is_object() || !t.contains("table") || !t["table"].is_number_integer() ||
      (t["table"] != 1 && t["table"] != 2) || !t.contains("points") || !t["points"].is_array() ||
      t["points"].size() > static_cast<std::size_t>(kTablePoints)) {
    NoDataset(source, "a table needs \"table\" (1 or 2) and at most 32 \"points\"");
  }
  out.table = t["table"].get<int>();
  out.count = t.value("count", Json());
  for (const auto& p : t["points"]) {
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
      NoDataset(source, "a point of table " + std::to_string(out.table) + " is no pair of numbers [X, Y]");
    }
    out.points.emplace_back(p[0].get<double>(), p[1].get<double>());
  }
  out.points.resize(kTablePoints, {0.0, 0.0});
  return out;
}

}  // namespace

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
  if (shown.description) return *shown.description;
  if (shown.value.is_string()) return shown.value.get<std::string>();
  return shown.text;
}

Dataset ParseDataset(const std::string& text, const std::string& source) {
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
  Dataset out;
  if (doc.contains("version")) {
    if (!doc["version"].is_number_integer() || doc["version"].get<int>() < 1) {
      NoDataset(source, "its \"version\" is no whole number");
    }
    out.version = doc["version"].get<int>();
    if (out.version > kDatasetVersion) {
      throw JobFailure(source + " is a dataset of version " + std::to_string(out.version) +
                       ", newer than this ddhost reads (" + std::to_string(kDatasetVersion) + "); use a newer ddhost");
    }
  }
  out.device = doc["device"];
  for (const auto& [name, value] : doc["values"].items()) {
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
    out.Value(*given);
  } else {
    out.BeginObject();
    for (const std::string name : kIdentity) {
      const ShownValue shown = Show(host, name);
      out.KeyText(name).Value(shown.value);
      if (shown.description) {
        out.KeyText(name == "manufacturer_id" ? "manufacturer" : name + "_text").String(*shown.description);
      }
    }
    out.EndObject();
  }
  out.Key("values").BeginObject();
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
  values = written.size();
  if (!tables.empty()) {
    out.Key("tables").BeginArray();
    for (const auto& t : tables) {
      out.BeginObject().Member("table", t.table);
      out.Key("count").Value(t.count);
      out.Key("points").BeginArray();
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
  return Json::parse(out.text());
}

}  // namespace host
