#pragma once
// The dataset file: a device's configuration as people and programs read it.
//
// Version 2 (what upload writes):
//   {"format": "ddhost dataset", "version": 2,
//    "made": {"time": "2026-12-13T14:41:40.123Z", "host": "ddhost 1.4.188 ..."},
//    "device": {"manufacturer_id": 96, "manufacturer": "...", "device_type": 169,
//               "device_type_text": "...", "device_id": 1234, "tag": "TANK-01", ...},
//    "values": {"Param_AI_Damping_0": {"raw": 1.5, "label": "Damping", "text": "1.5",
//                                      "unit": "s"}, ...},
//    "tables": [{"table": 1, "count": 3, "points": [[4, 0], [12, 50], ...]}, ...]}
// `raw` is the value as the device holds it and the only part read back;
// label, text (formatted by the display format, or the enumeration entry's
// text) and unit are there for the reader. Values come in upload-list order.
// Each table holds its point count and all 32 points (X, Y) as the table
// methods move them.
//
// Version 1 (earlier files) has no "format" or "version": each value is the
// raw value itself, and there are no tables. Both load; a value given bare
// in a version 2 file is read as its raw value too.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/shown_value.h"

namespace host {

inline constexpr int kDatasetVersion = 2;
inline constexpr int kTablePoints = 32;

struct DatasetTable {
  int table = 0;  // 1 or 2
  Json count;     // as the device reported it; null when not known
  std::vector<std::pair<double, double>> points;
};

struct Dataset {
  int version = 1;
  Json device;                                    // the identity object as the file gives it
  std::vector<std::pair<std::string, Json>> values;  // name -> raw value, in file order
  std::vector<DatasetTable> tables;
  const Json* Raw(const std::string& name) const;
  const DatasetTable* Table(int table) const;
};

// Reads a dataset of either version. Throws JobFailure naming `source` for
// damaged JSON, a missing "values" or "device" object, a device object
// without whole-number manufacturer_id and device_type, a value object
// without "raw", or a malformed table.
Dataset ParseDataset(const std::string& text, const std::string& source);

// The version 2 document of the host's present values of `names` (as a
// technician reads them: labels, texts, units in English) with the device's
// identity (or `device` when given: a dataset edited offline keeps the
// identity of the device it came from), the time and `made_by` (the host's
// name and version).
Json DatasetDocument(Host& host, const std::vector<std::string>& names, const std::vector<DatasetTable>& tables,
                     const std::string& made_by, const Json* device = nullptr);

// The same document as the file holds it (members indented by two spaces,
// a newline at the end), written without building it first, and how many
// values it holds.
struct DatasetText {
  std::string text;
  std::size_t values = 0;
};
DatasetText WriteDatasetText(Host& host, const std::vector<std::string>& names,
                             const std::vector<DatasetTable>& tables, const std::string& made_by,
                             const Json* device = nullptr);

// The text of a value as the dataset and the diff show it: the enumeration
// entry's text, the text itself, or the number by its display format.
std::string ValueText(const ShownValue& shown);

}  // namespace host
