#pragma once
// How `ddhost watch` shows its samples: on a terminal a screen redrawn in
// place (label, value, unit, the device status in words, and a trend of the
// trend menu's variables); in a pipe one timestamped line per sample; and,
// beside either, a CSV file written row by row.
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/describe.h"

namespace cli {

// One watched variable in one sample, as the user reads it.
struct ShownSample {
  std::string name;
  std::string label;
  std::string text;  // formatted value (with an enumeration's text), or "—" when not read
  std::string unit;
  std::optional<double> number;  // for trends
  host::Json raw;                // as the device holds it (null when not read)
  std::string error;             // why it was not read
};

struct SampleView {
  std::size_t number = 0;
  std::string time;                  // UTC, ISO 8601
  std::vector<std::string> status;   // device status in words (empty: no bit set)
  std::vector<ShownSample> values;
};

// "OK" or the words joined by "; ".
std::string StatusText(const std::vector<std::string>& status);

// ▁▂▃▄▅▆▇█ for a series, scaled between its own least and greatest value.
std::string Sparkline(const std::deque<double>& series);

class WatchScreen {
 public:
  // `out` is a terminal; `title` names the device; `trend` the variables
  // drawn as trends.
  WatchScreen(std::FILE* out, std::string title, std::vector<std::string> trend);
  void Draw(const SampleView& sample);
  // Leaves the last screen standing and the cursor below it.
  void Finish();

 private:
  std::FILE* out_;
  std::string title_;
  std::vector<std::string> trend_;
  std::map<std::string, std::deque<double>> series_;
  std::size_t lines_ = 0;
};

// One line per sample: "TIME  LABEL = VALUE UNIT; ...; status: WORDS".
std::string SampleLine(const SampleView& sample);

class CsvLog {
 public:
  // Throws JobError when the file cannot be made.
  CsvLog(const std::string& path, const std::vector<std::string>& names);
  // One row, flushed; throws JobError when it cannot be written.
  void Add(const SampleView& sample);

 private:
  std::string path_;
  std::ofstream out_;
};

// A CSV field: quoted when needed; a text that a spreadsheet would take for
// a formula is kept as text.
std::string CsvField(const std::string& text, bool is_text);

}  // namespace cli
