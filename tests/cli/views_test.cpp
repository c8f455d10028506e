// The technician's views from the command line, against the simulated
// Quendal that keeps its state in a file between invocations: datasets
// people can read, compared with the device and downloaded in part, the
// audit trail of what was written, labels wherever a parameter is named,
// progress on a terminal, and the printable report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "tests/support/device_folder.h"
#include "tests/support/fixture.h"
#include "tests/support/process.h"

namespace {

using testing_support::Content;
using testing_support::ProcessOptions;
using testing_support::Put;
using testing_support::RunDdhost;
using testing_support::RunDdhostWith;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

class Views : public testing_support::DeviceFolder {};

TEST_F(Views, ADatasetRoundTripWithBothTables) {
  // A table in the device, so that the dataset carries one worth reading.
  auto r = Run({"table", "write", "1", "--point", "4:0", "--point", "12:50", "--point", "20:100"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string file = Path("quendal.json");
  r = Run({"upload", "--out", file});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // What a reader finds in it: the label, text and unit of each value as
  // the device description gives them, the device, the time, the tables.
  const std::string text = Content(file);
  const Json doc = Json::parse(text);
  // Laid out as a dumped document with two-space indents and a final newline.
  EXPECT_EQ(text, doc.dump(2) + "\n");
  EXPECT_EQ(r.out, "uploaded " + std::to_string(doc["values"].size()) + " values to " + file + "\n");
  EXPECT_EQ(doc["format"], "ddhost dataset");
  EXPECT_EQ(doc["version"], 2);
  EXPECT_TRUE(doc["made"]["time"].is_string());
  EXPECT_EQ(doc["made"]["host"].get<std::string>().rfind("ddhost ", 0), 0u);
  for (const char* key : {"manufacturer_id", "device_type", "device_id", "tag"}) {
    EXPECT_TRUE(doc["device"].contains(key)) << key;
  }
  EXPECT_EQ(doc["values"]["Param_AI_Damping_0"]["label"], "Damping");
  EXPECT_EQ(doc["values"]["Param_AI_Damping_0"]["unit"], "s");
  EXPECT_TRUE(doc["values"]["Param_AI_Damping_0"]["raw"].is_number());
  EXPECT_EQ(doc["values"]["Param_AI_SignalType_0"]["label"], "Signal type");
  EXPECT_EQ(doc["values"]["Param_AI_SignalType_0"]["raw"], 1);
  EXPECT_EQ(doc["values"]["Param_AI_SignalType_0"]["text"], "Current");
  EXPECT_EQ(doc["values"]["Param_AI_Unit_0"]["text"], "mbar");
  ASSERT_EQ(doc["tables"].size(), 2u);
  EXPECT_EQ(doc["tables"][0]["table"], 1);
  EXPECT_EQ(doc["tables"][0]["count"], 3);
  EXPECT_EQ(doc["tables"][0]["points"].size(), 32u);
  EXPECT_EQ(doc["tables"][0]["points"][1], Json::parse("[12.0, 50.0]"));
  EXPECT_EQ(doc["tables"][1]["table"], 2);

  // Nothing differs from the device it was just read from.
  r = Run({"diff", file, "device", "--exit-code"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "no differences\n");

  // Edited offline, by the label in German, and a table point changed by hand.
  r = Run({"edit", "Param_AI_Damping_0", "2.5", "--offline", "--dataset", file});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Json edited = Json::parse(Content(file));
  EXPECT_EQ(Content(file), edited.dump(2) + "\n");
  EXPECT_EQ(edited["values"]["Param_AI_Damping_0"]["raw"], 2.5);
  EXPECT_EQ(edited["device"], doc["device"]) << "the identity of the device it came from stays";
  edited["tables"][0]["points"][2] = Json::parse("[20, 90]");
  Put(file, edited.dump(2));

  // The differences, in the technician's words, and --exit-code.
  r = Run({"diff", file, "device"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string before = doc["values"]["Param_AI_Damping_0"]["text"].get<std::string>();
  EXPECT_EQ(r.out, "Damping [Param_AI_Damping_0]: 2.5 s \u2192 " + before +
                       " s\nlinearisation table 1: 3 points (4.0:0.0 12.0:50.0 20.0:90.0 ...) \u2192 3 points "
                       "(4.0:0.0 12.0:50.0 20.0:100.0 ...)\n");
  EXPECT_EQ(Run({"diff", file, "device", "--exit-code"}).exit_code, 1);
  const auto json = Json::parse(Run({"diff", "device", file, "--json"}).out);
  EXPECT_EQ(json["same"], false);
  ASSERT_EQ(json["values"].size(), 1u);
  EXPECT_EQ(json["values"][0]["name"], "Param_AI_Damping_0");
  EXPECT_EQ(json["values"][0]["b"]["value"], 2.5);
  EXPECT_EQ(json["tables"][0]["table"], 1);

  // A dry run says what would go in and leaves the device as it is.
  const std::string state = Content(state_);
  const std::string trail = Content(log_);
  r = Run({"download", file, "--changed", "--dry-run"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Damping [Param_AI_Damping_0]: " + before + " s \u2192 2.5 s\nlinearisation table 1\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("would write 1 value and 1 table"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("nothing was written"), std::string::npos) << r.out;
  EXPECT_EQ(Content(state_), state) << "a dry run writes nothing";
  EXPECT_EQ(Content(log_), trail) << "and leaves no trail";

  // Only what differs goes in; then nothing differs.
  r = Run({"download", file, "--changed"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "downloaded 1 values (91 the device held already, not written)\n"
                   "downloaded linearisation table 1\n");
  r = Run({"diff", "device", file, "--exit-code"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "no differences\n");
  r = Run({"read", "Param_Calc_LinY_3_0"});
  EXPECT_NE(r.out.find("90"), std::string::npos) << r.out;
}

TEST_F(Views, TheAuditLogListsExactlyTheParametersADownloadWrote) {
  const std::string file = Path("quendal.json");
  ASSERT_EQ(Run({"upload", "--out", file, "--no-tables"}).exit_code, 0);
  Json doc = Json::parse(Content(file));
  EXPECT_FALSE(doc.contains("tables"));
  const Json was = doc["values"]["Param_AI_Damping_0"]["raw"];
  doc["values"]["Param_AI_Damping_0"]["raw"] = 4.5;
  doc["values"]["Param_DispContrast"]["raw"] = 5;
  Put(file, doc.dump());
  const auto r = Run({"download", file, "--changed"});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // The download check marks the device as being written, the closing step
  // takes the mark back; between them the two values that differ. (The
  // upload before it has records of its own: its post-read actions write.)
  std::vector<Json> records;
  for (const auto& rec : Records()) {
    if (rec["job"] != "upload") records.push_back(rec);
  }
  std::vector<std::string> written;
  for (const auto& rec : records) written.push_back(rec["parameter"].get<std::string>() + "=" + rec["new"].dump());
  ASSERT_EQ(written.size(), 4u);
  EXPECT_EQ(written.front(), "Param_Download=1");
  EXPECT_EQ(std::set<std::string>(written.begin() + 1, written.end() - 1),
            (std::set<std::string>{"Param_DispContrast=5", "Param_AI_Damping_0=4.5"}));
  EXPECT_EQ(written.back(), "Param_Download=0");
  for (const auto& rec : records) {
    EXPECT_EQ(rec["job"], "download");
    EXPECT_TRUE(rec["device_id"].is_number_integer());
    EXPECT_FALSE(rec["user"].get<std::string>().empty());
    EXPECT_FALSE(rec.contains("refused"));
  }
  // The value before is the device's, read before anything was written.
  for (const auto& rec : records) {
    if (rec["parameter"] != "Param_AI_Damping_0") continue;
    EXPECT_EQ(rec["old"], was);
    EXPECT_EQ(rec["label"], "Damping");
    EXPECT_EQ(rec["unit"], "s");
  }

  // ddhost log shows them.
  const auto shown = RunDdhost({"log"}, {{"DDHOST_AUDIT_LOG", log_}});
  EXPECT_EQ(shown.exit_code, 0);
  EXPECT_NE(shown.out.find("download  device"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("Damping [Param_AI_Damping_0]: "), std::string::npos) << shown.out;
}

TEST_F(Views, WritesEditsAndTableWritesLeaveATrailAndNoTrailMeansNoWrite) {
  ASSERT_EQ(Run({"write", "Param_AI_Unit_0", "bar"}).exit_code, 0);
  ASSERT_EQ(Run({"edit", "Param_AI_Tag_0", "TANK-7"}).exit_code, 0);
  ASSERT_EQ(Run({"table", "write", "1", "--point", "4:0", "--point", "20:100"}).exit_code, 0);
  const auto records = Records();
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records[0]["parameter"], "Param_AI_Unit_0");
  EXPECT_EQ(records[0]["old"], "mbar");
  EXPECT_EQ(records[0]["new"], "bar");
  EXPECT_EQ(records[0]["job"], "write");
  std::set<std::string> edit, table;
  for (const auto& rec : records) {
    // The actions write back what they keep consistent; the trail keeps the
    // values that changed and those that did not alike.
    if (rec["job"] == "edit" && rec["old"] != rec["new"]) edit.insert(rec["parameter"].get<std::string>());
    if (rec["job"] == "table write") table.insert(rec["parameter"].get<std::string>());
  }
  // The tag's post-edit action copies it into the device tag as well.
  EXPECT_EQ(edit, (std::set<std::string>{"Param_AI_Tag_0", "Param_Diag_DeviceTag"}));
  // All 32 points of the table, its count, and the download mark around them.
  EXPECT_TRUE(table.count("Param_Calc_LinX_1_0") && table.count("Param_Calc_LinY_32_0") &&
              table.count("Param_Calc_LinCount_0") && table.count("Param_Download"));
  EXPECT_EQ(table.size(), 64u + 2u);

  // A log that cannot be kept stops the job before anything is written.
  const std::string state = Content(state_);
  const auto r = RunDdhost({"--device", "sim:" + state_, "write", "Param_AI_Unit_0", "kPa"},
                           {{"DDHOST_AUDIT_LOG", (dir_ / "no" / "such" / "log").string() + "/"}});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("cannot open the audit log"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
  EXPECT_EQ(Content(state_), state);
}

TEST_F(Views, AnOldShapeDatasetStillDownloads) {
  const std::string file = Path("quendal.json");
  ASSERT_EQ(Run({"upload", "--out", file}).exit_code, 0);
  const Json doc = Json::parse(Content(file));
  // The earlier shape: the identity and each value bare, nothing else.
  Json old = {{"device", Json::object()}, {"values", Json::object()}};
  for (const char* key : {"manufacturer_id", "device_type", "device_id", "universal_revision"}) {
    old["device"][key] = doc["device"][key];
  }
  for (const auto& [name, v] : doc["values"].items()) old["values"][name] = v["raw"];
  old["values"]["Param_AI_Damping_0"] = 7.5;
  Put(file, old.dump());
  auto r = Run({"download", file});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.find("table"), std::string::npos) << "an old dataset holds no table: " << r.out;
  r = Run({"diff", file, "device", "--no-tables"});
  EXPECT_EQ(r.out, "no differences\n") << r.err;
  EXPECT_EQ(Run({"read", "Param_AI_Damping_0", "--json"}).out.find("7.5") != std::string::npos, true);
  EXPECT_EQ(Run({"menu", "offline", file}).exit_code, 0);
}

TEST(ViewsLabels, EveryCommandTakesALabelInAnyLanguage) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out, err;  // parts of each
  };
  const Case cases[] = {
      {{"read", "Contrast"}, 0, "Param_DispContrast = ", ""},
      {{"read", "KONTRAST"}, 0, "Param_DispContrast = ", ""},
      {{"read", "helligkeit", "--json"}, 0, "\"name\":\"Param_DispBrightness\"", ""},
      {{"write", "Kontrast", "3"}, 0, "Param_DispContrast = ", ""},
      {{"edit", "\u00dcberf\u00fcllsicherung", "0", "--offline"}, 0, "Overfill protection [Param_WHG]: ", ""},
      {{"watch", "Contrast", "--count", "1", "--interval", "0.01"}, 0, "Contrast", ""},
      {{"read", "Param_DispContrast", "--set", "Kontrast=2"}, 0, "Param_DispContrast", ""},
      {{"help", "D\u00e4mpfung"}, 2, "", "Param_AI_Damping_0"},
      {{"read", "Damping"}, 2, "", "Param_AI_Damping_1"},
      {{"write", "Contrats", "3"}, 2, "", "did you mean"},
      {{"edit", "Param_AI_Dampng_0", "3"}, 2, "", "Param_AI_Damping_0"},
  };
  for (const auto& c : cases) {
    const auto r = RunDdhost(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args[0] << " " << c.args[1] << ": " << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args[1] << ": " << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args[1] << ": " << r.err;
  }
}

TEST(ViewsProgress, UploadDownloadAndDiffDrawABarOnATerminalOnly) {
  char name[] = "/tmp/ddhost_progressXXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const std::string file = std::string(name) + "/q.json";
  const auto piped = RunDdhostWith({"upload", "--out", file}, {});
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(piped.err, "") << "nothing extra in a pipe";
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> drawn;
  };
  const Case cases[] = {
      {{"upload", "--out", file}, {"\rupload ", "Signal type [Param_AI_SignalType_0]", "\rtable read 2 "}},
      {{"download", file}, {"\rdownload ", "Damping [Param_AI_Damping_0]", "\rtable write 1 "}},
      {{"diff", "device", file}, {"\rupload ", "Unit [Param_AI_Unit_0]"}},
  };
  for (const auto& c : cases) {
    const auto shown = RunDdhostWith(c.args, ProcessOptions{.stderr_terminal = true});
    ASSERT_EQ(shown.exit_code, 0) << shown.terminal;
    for (const auto& part : c.drawn) EXPECT_NE(shown.terminal.find(part), std::string::npos) << part << shown.terminal;
    EXPECT_EQ(shown.terminal.substr(shown.terminal.size() - 4), "\r\x1b[K") << "cleared at the end";
    const auto json = RunDdhostWith([&] {
      auto a = c.args;
      a.push_back("--json");
      return a;
    }(), ProcessOptions{.stderr_terminal = true});
    EXPECT_EQ(json.terminal, "") << "--json draws no bar";
  }
  fs::remove_all(name);
}

TEST_F(Views, TheReportIsOnePrintablePageWrittenWhole) {
  ASSERT_EQ(Run({"table", "write", "1", "--point", "4:0", "--point", "20:100"}).exit_code, 0);
  const std::string file = Path("quendal.json");
  ASSERT_EQ(Run({"upload", "--out", file}).exit_code, 0);
  const std::string html = Path("report.html");
  auto r = Run({"report", file, "--html", html});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string page = Content(html);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<th>Damping</th>"), std::string::npos);
  EXPECT_NE(page.find("<h2>Linearisation table 1</h2>\n<p>2 points in use</p>"), std::string::npos);
  EXPECT_NE(page.find("<svg"), std::string::npos);
  EXPECT_NE(page.find("<tr><td>2</td><td>20</td><td>100</td></tr>"), std::string::npos);
  // German texts, and a place that cannot be written leaves nothing behind.
  r = Run({"report", file, "--html", html, "--lang", "de"});
  EXPECT_NE(Content(html).find("<th>D\u00e4mpfung</th>"), std::string::npos);
  r = Run({"report", file, "--html", Path("none/report.html")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(fs::exists(Path("none")));
  // A damaged dataset is said to be one.
  Put(file, "{\"values\": ");
  r = Run({"report", file, "--html", html});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("is no dataset"), std::string::npos) << r.err;
}

}  // namespace
