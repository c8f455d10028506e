/*
 * Shows watch samples in three ways: WatchScreen redraws a block on a terminal, SampleLine gives
 * one line per sample, and CsvLog appends one row per sample. Across Draw calls, WatchScreen keeps
 * the last 40 numbers of each trend variable and the number of lines it drew last time. Each frame
 * moves the cursor back up over the previous one and overwrites it line by line. Column widths
 * count UTF-8 characters, not bytes, so units such as "°C" line up.
 */
#include "cli/watch_view.h"

#include <algorithm>
#include <cstring>

#include "cli/cli.h"

namespace cli {
namespace {

// Samples a trend keeps (the width of its line on the screen).
constexpr std::size_t kTrendLength = 40;

std::size_t Width(const std::string& s) {
  std::size_t n = 0;
  // Counts every byte that is not a continuation byte: "°C" is three bytes but width 2.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string Pad(const std::string& s, std::size_t width, bool right = false) {
  const std::size_t w = Width(s);
  // Never truncates: text wider than the column comes back whole and pushes the later columns
  // right.
  if (w >= width) return s;
  return right ? std::string(width - w, ' ') + s : s + std::string(width - w, ' ');
}

std::string Clock(const std::string& iso) {
  // "2026-12-13T14:41:40.123Z" -> "2026-12-13 14:41:40 UTC"
  if (iso.size() < 19) return iso;
  // Keeps the date and the time to the second, dropping fractions and the zone letter.
  return iso.substr(0, 10) + " " + iso.substr(11, 8) + " UTC";
}

// "125.30 mbar" -> 2: the decimals a formatted value shows.
int DecimalsShown(const std::string& text) {
  const auto dot = text.find('.');
  if (dot == std::string::npos) return 0;
  auto end = text.find_first_not_of("0123456789", dot + 1);
  if (end == std::string::npos) end = text.size();
  // Counts the digits that follow the first dot, capped at 9: "1.5e3" gives 1 and "42 mbar" gives
  // 0.
  return static_cast<int>(std::min<std::size_t>(end - dot - 1, 9));
}

}  // namespace

std::string StatusText(const std::vector<std::string>& status) {
  if (status.empty()) return "OK";
  std::string out;
  for (const auto& s : status) out += (out.empty() ? "" : "; ") + s;
  return out;
}

std::string Sparkline(const std::deque<double>& series) {
  static const char* kBars[] = {"\u2581", "\u2582", "\u2583", "\u2584", "\u2585", "\u2586", "\u2587", "\u2588"};
  if (series.empty()) return "";
  const auto [lo, hi] = std::minmax_element(series.begin(), series.end());
  std::string out;
  for (double v : series) {
    // Levels 0 to 7 are rounded to the nearest. With lo 10 and hi 20, a value of 15 gives
    // 0.5*7+0.5 = 4. A flat series draws every sample at level 3, avoiding a division by zero.
    const int level = *hi == *lo ? 3 : static_cast<int>((v - *lo) / (*hi - *lo) * 7.0 + 0.5);
    out += kBars[std::clamp(level, 0, 7)];
  }
  return out;
}

WatchScreen::WatchScreen(std::FILE* out, std::string title, std::vector<std::string> trend)
    : out_(out), title_(std::move(title)), trend_(std::move(trend)) {}

void WatchScreen::Draw(const SampleView& sample) {
  std::vector<std::string> lines;
  lines.push_back(title_ + "   sample " + std::to_string(sample.number) + "   " + Clock(sample.time));
  lines.push_back("Status: " + StatusText(sample.status));
  lines.push_back("");
  // Each value column is at least 5 wide and the unit column may be empty; every width is the
  // widest entry in this sample.
  std::size_t label_width = 5, text_width = 5, unit_width = 0;
  for (const auto& v : sample.values) {
    label_width = std::max(label_width, Width(v.label));
    text_width = std::max(text_width, Width(v.text));
    unit_width = std::max(unit_width, Width(v.unit));
  }
  for (const auto& v : sample.values) {
    std::string line = "  " + Pad(v.label, label_width) + "  " + Pad(v.text, text_width, true) + " " +
                       Pad(v.unit, unit_width);
    if (!v.error.empty()) line += "  (" + v.error + ")";
    lines.push_back(line);
  }
  // The trend menu's variables, each with its recent course and range.
  bool any_trend = false;
  for (const auto& name : trend_) {
    auto it = std::find_if(sample.values.begin(), sample.values.end(), [&](const auto& v) { return v.name == name; });
    if (it == sample.values.end()) continue;
    // series_ lives across Draw calls; a sample with no number adds nothing but keeps the older
    // points, trimmed to the newest 40.
    auto& series = series_[name];
    if (it->number) series.push_back(*it->number);
    while (series.size() > kTrendLength) series.pop_front();
    // A trend variable gets no line until it has at least one number.
    if (series.empty()) continue;
    if (!any_trend) {
      lines.push_back("");
      // The count in the heading is that of the first variable drawn; later series may be shorter.
      lines.push_back("Trend (last " + std::to_string(series.size()) + " samples)");
      any_trend = true;
    }
    const auto [lo, hi] = std::minmax_element(series.begin(), series.end());
    // The range with as many decimals as the value is shown with.
    const int decimals = DecimalsShown(it->text);
    char range[96];
    std::snprintf(range, sizeof range, "  %.*f .. %.*f", decimals, *lo, decimals, *hi);
    lines.push_back("  " + Pad(it->label, label_width) + "  " + Pad(Sparkline(series), kTrendLength) + range +
                    (it->unit.empty() ? "" : " " + it->unit));
  }
  lines.push_back("");
  lines.push_back("Ctrl-C ends the watch");

  std::string frame;
  // lines_ is the height of the previous frame: ESC[nA moves n lines up and "\r" goes to the first
  // column; the first frame starts where the cursor is.
  if (lines_ > 0) frame += "\x1b[" + std::to_string(lines_) + "A\r";  // back to the top of the last screen
  // Erasing each line to its end keeps a longer old value from showing behind a shorter new one.
  for (const auto& l : lines) frame += l + "\x1b[K\n";
  frame += "\x1b[J";  // whatever the last screen had below
  std::fwrite(frame.data(), 1, frame.size(), out_);
  std::fflush(out_);
  // Remembered so the next Draw knows how far to move back up.
  lines_ = lines.size();
}

void WatchScreen::Finish() { std::fflush(out_); }

std::string SampleLine(const SampleView& sample) {
  std::string line = sample.time + "  ";
  bool first = true;
  for (const auto& v : sample.values) {
    line += (first ? "" : "; ") + v.label + " = " + v.text + (v.unit.empty() ? "" : " " + v.unit);
    first = false;
  }
  // A sample with no values gives "TIME  status: OK".
  return line + (first ? "" : "; ") + "status: " + StatusText(sample.status);
}

std::string CsvField(const std::string& text, bool is_text) {
  std::string field = text;
  // Only text fields get the apostrophe before a leading =, +, -, @, tab or CR, so "-5" as text is
  // written '-5. A field holding a comma, quote, CR or LF is quoted with its quotes doubled: a"b,c
  // becomes "a""b,c".
  if (is_text && !field.empty() && std::strchr("=+-@\t\r", field[0]) != nullptr) field.insert(0, "'");
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

CsvLog::CsvLog(const std::string& path, const std::vector<std::string>& names) : path_(path) {
  // An existing file is replaced. The header is time, then each name, then device_status, flushed
  // at once so that an unwritable file fails before the first sample.
  out_.open(path, std::ios::out | std::ios::trunc);
  if (!out_) throw JobError("cannot write the CSV file '" + path + "'; check the folder and its permissions");
  std::string header = "time";
  for (const auto& n : names) header += "," + CsvField(n, true);
  out_ << header << ",device_status\n" << std::flush;
  if (!out_) throw JobError("cannot write the CSV file '" + path + "'");
}

void CsvLog::Add(const SampleView& sample) {
  std::string row = sample.time;
  for (const auto& v : sample.values) {
    // A value that was not read leaves an empty field; strings go through CsvField, and numbers
    // and booleans are written as their JSON text, e.g. 1.5 or true.
    if (v.raw.is_null()) {
      row += ",";
    } else if (v.raw.is_string()) {
      row += "," + CsvField(v.raw.get<std::string>(), true);
    } else {
      row += "," + v.raw.dump();
    }
  }
  row += "," + CsvField(StatusText(sample.status), true) + "\n";
  // Flushing each row keeps the file complete up to the last sample if the process is stopped.
  out_ << row << std::flush;
  if (!out_) throw JobError("cannot write to the CSV file '" + path_ + "' (is the disk full?)");
}

}  // namespace cli
