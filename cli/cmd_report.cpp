// ddhost report: a dataset as a printable configuration report, in the
// order the offline menu shows the configuration, with both linearisation
// tables drawn.
#include <iostream>
#include <sstream>

#include "cli/cli.h"
#include "host/file_io.h"
#include "host/jobs.h"
#include "host/localized_text.h"
#include "host/menu_tree.h"

namespace cli {
namespace {

// Must match the offline root number used by menu offline, so the report follows the same order.
constexpr int kOfflineRoot = 2;  // the standard menu number of the offline root

// "-" as file means standard input, and "-" as html means standard output.
struct ReportOptions {
  std::string file;
  std::string html;
  std::string lang = "en";
};

// Replaces the five HTML-special characters, so text can go into element content and into single-
// or double-quoted attributes. For example, a<b becomes a&lt;b.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Default stream formatting, six significant digits: 0.1234567 gives "0.123457" and 10.0 gives
// "10".
std::string Number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Collects the body HTML in out_ across Menu and Table calls; Page wraps it last, so every Menu
// and Table call must come before Page. host_ is a reference, so the Host must outlive the Report.
class Report {
 public:
  Report(host::Host& host, std::string lang) : host_(host), lang_(std::move(lang)) {}

  // A menu's variables as rows, its submenus as sections below them.
  void Menu(const host::Json& node, int depth) {
    // Uses the text, else the name, else an empty title.
    const std::string title = node.value("text", node.value("name", ""));
    // The heading level is depth+2, capped at 6: the root gets h2 and depth 4 or deeper gets h6.
    out_ << "<section>\n<h" << std::min(depth + 2, 6) << ">" << Escape(title) << "</h" << std::min(depth + 2, 6)
         << ">\n";
    // The table opens at the first variable, so a menu without variables gets no empty table.
    bool rows = false;
    for (const auto& entry : node["entries"]) {
      if (entry["kind"] != "variable") continue;
      if (!rows) out_ << "<table class=\"values\">\n";
      rows = true;
      const std::string name = entry["name"].get<std::string>();
      // The value comes from the host, not from the tree node, and is formatted with its unit in
      // lang. A missing unit leaves the cell empty.
      const auto shown = host::Show(host_, name, lang_);
      out_ << "<tr><th>" << Escape(entry.value("text", name)) << "</th><td>" << Escape(host::ValueText(shown))
           << "</td><td>" << Escape(shown.unit.value_or("")) << "</td><td class=\"name\">" << Escape(name)
           << "</td></tr>\n";
    }
    if (rows) out_ << "</table>\n";
    // Submenus follow after all rows. Nodes marked recursive are skipped, which stops infinite
    // descent.
    for (const auto& entry : node["entries"]) {
      if (entry["kind"] == "menu" && !entry.value("recursive", false)) Menu(entry, depth + 1);
    }
    out_ << "</section>\n";
  }

  // The points in use as a list and as a line drawn through them.
  void Table(const host::DatasetTable& t) {
    // Uses count when it is an integer, else every point, clamped to the points present. For
    // example, count 12 with 10 points gives 10.
    std::size_t used = t.count.is_number_integer() ? t.count.get<std::size_t>() : t.points.size();
    used = std::min(used, t.points.size());
    out_ << "<section class=\"table\">\n<h2>Linearisation table " << t.table << "</h2>\n";
    out_ << "<p>" << used << " point" << (used == 1 ? "" : "s") << " in use</p>\n";
    // With no points in use, only the heading and the count line are written.
    if (used == 0) {
      out_ << "</section>\n";
      return;
    }
    // Bounds cover only the points in use, starting from the first point.
    double x0 = t.points[0].first, x1 = x0, y0 = t.points[0].second, y1 = y0;
    for (std::size_t n = 0; n < used; ++n) {
      x0 = std::min(x0, t.points[n].first);
      x1 = std::max(x1, t.points[n].first);
      y0 = std::min(y0, t.points[n].second);
      y1 = std::max(y1, t.points[n].second);
    }
    const double w = 400, h = 240, pad = 30;
    // Maps into the 400x240 box inside a 30 margin. With x0=0, x1=10 and x=5, px gives
    // 30+0.5*340=200. A flat range is placed at the middle, which also avoids dividing by zero.
    auto px = [&](double x) { return pad + (x1 == x0 ? 0.5 : (x - x0) / (x1 - x0)) * (w - 2 * pad); };
    // Inverted because SVG y grows downward: y0 lands at 210 and y1 at 30.
    auto py = [&](double y) { return h - pad - (y1 == y0 ? 0.5 : (y - y0) / (y1 - y0)) * (h - 2 * pad); };
    out_ << "<svg class=\"plot\" viewBox=\"0 0 " << w << " " << h << "\" width=\"" << w << "\" height=\"" << h
         << "\" role=\"img\" aria-label=\"table " << t.table << "\">\n"
         << "<rect x=\"" << pad << "\" y=\"" << pad << "\" width=\"" << w - 2 * pad << "\" height=\"" << h - 2 * pad
         << "\" fill=\"none\" stroke=\"#999\"/>\n<polyline fill=\"none\" stroke=\"#036\" stroke-width=\"2\" points=\"";
    for (std::size_t n = 0; n < used; ++n) {
      out_ << (n ? " " : "") << Number(px(t.points[n].first)) << "," << Number(py(t.points[n].second));
    }
    out_ << "\"/>\n";
    for (std::size_t n = 0; n < used; ++n) {
      out_ << "<circle cx=\"" << Number(px(t.points[n].first)) << "\" cy=\"" << Number(py(t.points[n].second))
           << "\" r=\"3\" fill=\"#036\"/>\n";
    }
    // Axis limits: x minimum and maximum along the bottom at y=232, y minimum and maximum on the
    // left edge.
    out_ << "<text x=\"" << pad << "\" y=\"" << h - 8 << "\">" << Number(x0) << "</text><text x=\"" << w - pad
         << "\" y=\"" << h - 8 << "\" text-anchor=\"end\">" << Number(x1) << "</text>\n"
         << "<text x=\"4\" y=\"" << h - pad << "\">" << Number(y0) << "</text><text x=\"4\" y=\"" << pad + 4 << "\">"
         << Number(y1) << "</text>\n</svg>\n";
    out_ << "<table class=\"points\">\n<tr><th>Point</th><th>X</th><th>Y</th></tr>\n";
    for (std::size_t n = 0; n < used; ++n) {
      out_ << "<tr><td>" << n + 1 << "</td><td>" << Number(t.points[n].first) << "</td><td>"
           << Number(t.points[n].second) << "</td></tr>\n";
    }
    out_ << "</table>\n</section>\n";
  }

  // The heading and body go before out_, so the identity table precedes the sections. lang is
  // escaped into the html lang attribute.
  std::string Page(const std::string& title, const std::string& heading, const std::string& body) const {
    return "<!DOCTYPE html>\n<html lang=\"" + Escape(lang_) + "\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           Escape(title) +
           "</title>\n<style>\nbody{font-family:sans-serif;margin:2em;color:#111}\n"
           "table{border-collapse:collapse;margin:.5em 0}th,td{border-bottom:1px solid #ddd;padding:2px 8px;"
           "text-align:left;vertical-align:top}\ntd.name{color:#777;font-size:80%}\nsection section{margin-left:1em}\n"
           "@media print{section{break-inside:avoid}}\n</style>\n</head>\n<body>\n" +
           heading + body + out_.str() + "</body>\n</html>\n";
  }

 private:
  host::Host& host_;
  std::string lang_;
  std::ostringstream out_;
};

int WriteReport(const GlobalOptions& options, const ReportOptions& o) {
  // Refused before any reading, so a wrong --html cannot overwrite the state file.
  RefuseStateFileAsOutput(options, o.html, "--html");
  const std::string source = o.file == "-" ? "the dataset" : "'" + o.file + "'";
  // The content is read once: it is parsed here for tables and identity, then loaded into the host
  // below. This matters for standard input, which can be read only once.
  const std::string content = host::ReadFileWhole(o.file);
  const host::Dataset dataset = host::ParseDataset(content, source);
  auto session = OpenSession(options);
  host::Host& h = *session.host;
  const auto languages = host::ModuleLanguages(h);
  if (std::find(languages.begin(), languages.end(), o.lang) == languages.end()) {
    throw UsageError("--lang " + o.lang + ": not one of the module's languages");
  }
  host::LoadDataset(h, content, source);
  // The identity the dataset names, so that it reads as the module names it.
  for (const char* key : {"manufacturer_id", "device_type", "device_id"}) {
    if (dataset.device.contains(key) && dataset.device[key].is_number_integer()) {
      h.SetValue(key, host::Variant(dataset.device[key].get<std::int64_t>()));
    }
  }
  h.SetValue("loc_isOnline", host::Variant(std::int64_t{0}));
  const std::string root = session.module->kernel_information().StdMenuEntry(kOfflineRoot);
  if (root.empty()) throw JobError("the module names no offline root menu");

  Report report(h, o.lang);
  // false leaves out invalid variables, unlike menu --all.
  report.Menu(host::MenuTree(h, root, o.lang, false), 0);
  for (const auto& t : dataset.tables) report.Table(t);

  // A string field is returned as is, other JSON as its dump, and an absent or null field as "?".
  const auto text = [&](const char* key) {
    return dataset.device.contains(key) && !dataset.device[key].is_null()
               ? (dataset.device[key].is_string() ? dataset.device[key].get<std::string>() : dataset.device[key].dump())
               : std::string("?");
  };
  const std::string model = host::ValueText(host::Show(h, "device_type", o.lang));
  const std::string title = "Configuration of " + model + " " + text("tag");
  std::string heading = "<h1>" + Escape(title) + "</h1>\n<table class=\"identity\">\n";
  for (const auto& [label, value] :
       std::vector<std::pair<std::string, std::string>>{{"Manufacturer", host::ValueText(host::Show(h, "manufacturer_id", o.lang))},
                                                        {"Device type", model},
                                                        {"Device id", text("device_id")},
                                                        {"Tag", text("tag")}}) {
    heading += "<tr><th>" + Escape(label) + "</th><td>" + Escape(value) + "</td></tr>\n";
  }
  std::string made;
  if (dataset.version >= 2) {
    // The time and host the dataset names; a version 1 file names neither.
    const auto doc = host::Json::parse(content, nullptr, false);
    if (doc.is_object() && doc.contains("made") && doc["made"].is_object()) {
      made = doc["made"].value("time", "") + " by " + doc["made"].value("host", "");
    }
  }
  heading += "<tr><th>Uploaded</th><td>" + Escape(made.empty() ? "?" : made) + "</td></tr>\n";
  heading += "<tr><th>Report made</th><td>" + Escape(host::AuditNow()) + "</td></tr>\n</table>\n";
  // The body argument is empty because Menu and Table already wrote it into out_.
  host::WriteFileWhole(o.html, report.Page(title, heading, ""));
  // Silent when writing to standard output, so stdout holds only the page.
  if (o.html != "-") std::cout << "wrote the report of " << o.file << " to " << o.html << '\n';
  return kExitOk;
}

const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto opts = std::make_shared<ReportOptions>();
  auto* cmd = app.add_subcommand(
      "report",
      "Write a printable configuration report of a dataset: the device's identity, every value in use with "
      "its label and unit in the order the offline menu shows them, and both linearisation tables with a plot");
  cmd->add_option("DATASET", opts->file, "Dataset file ('-': standard input)")->required();
  cmd->add_option("--html", opts->html, "Write the report as one HTML page to this file ('-': standard output)")
      ->required();
  cmd->add_option("--lang", opts->lang, "Language of the texts")->capture_default_str();
  cmd->callback([&options, opts] { options.exit_code = Guard([&] { return WriteReport(options, *opts); }); });
});

}  // namespace
}  // namespace cli
