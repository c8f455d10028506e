// Linearisation tables from the command line: a table whose points or
// point count the device does not take is refused before anything reaches
// the device (by `table write` and inside a dataset's `download`), in one
// line naming the point and the limits the module gives; and what `table`
// shows of a table it read or wrote: the points in use and the status in words.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/device_folder.h"
#include "tests/support/fixture.h"

namespace {

using testing_support::CommandResult;
using testing_support::Content;
using testing_support::RunDdhost;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// What `help NAME` says of a variable: its label and its limits.
struct Help {
  std::string label;
  std::string limits;
};
Help HelpOf(const std::string& name) {
  const auto r = RunDdhost({"help", name});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  Help h;
  std::istringstream in(r.out);
  std::string line;
  std::getline(in, line);
  const std::string dash = " \u2014 ";
  if (auto at = line.find(dash); at != std::string::npos) h.label = line.substr(at + dash.size());
  while (std::getline(in, line)) {
    if (auto at = line.find("limits:"); at != std::string::npos) {
      h.limits = line.substr(line.find_first_not_of(' ', at + 7));
    }
  }
  return h;
}

// "Param_Calc_LinX_3_0 (X-value 3): -99999 to 99999", as the module names
// the variable and gives its limits.
std::string RangeOf(const std::string& name) {
  const Help h = HelpOf(name);
  return name + " (" + h.label + "): " + h.limits;
}

class TableChecks : public testing_support::DeviceFolder {
 protected:
  void SetUp() override {
    DeviceFolder::SetUp();
    if (HasFatalFailure()) return;
    // The device's state file exists from here on, to compare with.
    ASSERT_EQ(Run({"identify"}).exit_code, 0);
  }
};

// One line on standard error holding every part expected.
void ExpectOneLine(const CommandResult& r, const std::vector<std::string>& parts, const std::string& what) {
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
  EXPECT_EQ(r.err.rfind("ddhost: ", 0), 0u) << what << ": " << r.err;
  for (const auto& part : parts) EXPECT_NE(r.err.find(part), std::string::npos) << what << ": " << part << "\n" << r.err;
}

struct Refused {
  const char* what;
  std::vector<std::string> args;  // after "table write"
  int exit_code;
  std::vector<std::string> parts;  // of the one line
};

TEST_F(TableChecks, TableWriteRefusesPointsAndCountsTheDeviceDoesNotTakeAndWritesNothing) {
  const std::string count_1 = "1 point in use";
  const std::vector<Refused> cases = {
      {"x too high", {"1", "--point", "1:1", "--point", "2:2", "--point", "100000:3"}, 1,
       {"point 3: 100000 is outside the range of " + RangeOf("Param_Calc_LinX_3_0"), "nothing was written"}},
      {"y too low", {"2", "--point", "0:0", "--point", "10:-100000"}, 1,
       {"point 2: -100000 is outside the range of " + RangeOf("Param_Calc_LinY_2_1"), "nothing was written"}},
      {"far too high", {"1", "--point", "1:1", "--point", "1e300:2"}, 1,
       {"point 2: ", "is outside the range of " + RangeOf("Param_Calc_LinX_2_0"), "nothing was written"}},
      {"not a number", {"1", "--point", "1:nan", "--point", "2:2"}, 2,
       {"point 1: 'nan' is no number; Param_Calc_LinY_1_0 (" + HelpOf("Param_Calc_LinY_1_0").label + ") takes a number"}},
      {"infinite", {"2", "--point", "1:1", "--point", "inf:2"}, 2,
       {"point 2: 'inf' is no number; Param_Calc_LinX_2_1 (" + HelpOf("Param_Calc_LinX_2_1").label + ") takes a number"}},
      {"no point: count too low", {"1"}, 1,
       {count_1, "1 is outside the range of " + RangeOf("Param_Calc_LinCount_0"), "nothing was written"}},
      {"one point: count too low", {"2", "--point", "5:5"}, 1,
       {count_1, "1 is outside the range of " + RangeOf("Param_Calc_LinCount_1"), "nothing was written"}},
      {"0:0 as point 2 ends the table", {"1", "--point", "1:1", "--point", "0:0", "--point", "5:5"}, 1,
       {count_1, RangeOf("Param_Calc_LinCount_0")}},
  };
  // More points than the count's highest value, 32, is bad usage.
  Refused too_many{"count too high", {"1"}, 2, {"at most 32 points"}};
  for (int n = 1; n <= 33; ++n) {
    too_many.args.push_back("--point");
    too_many.args.push_back(std::to_string(n) + ":" + std::to_string(n));
  }
  auto all = cases;
  all.push_back(too_many);

  const std::string device = Content(state_);
  for (const auto& c : all) {
    std::vector<std::string> args = {"table", "write"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = Run(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.what;
    ExpectOneLine(r, c.parts, c.what);
    EXPECT_EQ(Content(state_), device) << c.what << ": the device changed";
    EXPECT_EQ(Records().size(), 0u) << c.what << ": the audit trail shows a write";
  }
  EXPECT_EQ(Run({"read", "Param_Calc_LinCount_0"}).out, "Param_Calc_LinCount_0 = 2\n");
  EXPECT_EQ(Run({"read", "Param_Calc_LinCount_1"}).out, "Param_Calc_LinCount_1 = 2\n");
}

TEST_F(TableChecks, ARefusedTableWriteSaysSoInJson) {
  const auto r = Run({"table", "write", "1", "--point", "100000:1", "--point", "2:2", "--json"});
  EXPECT_EQ(r.exit_code, 1);
  const Json doc = Json::parse(r.out);
  ASSERT_TRUE(doc.contains("error")) << r.out;
  EXPECT_NE(doc["error"].get<std::string>().find("point 1: 100000 is outside the range"), std::string::npos) << r.out;
  EXPECT_EQ(Records().size(), 0u);
}

// A dataset as the device's own upload makes it, with one table changed.
TEST_F(TableChecks, DownloadChecksTheDatasetsTablesWithItsValuesBeforeWritingAnything) {
  const std::string file = Path("quendal.json");
  ASSERT_EQ(Run({"upload", "--out", file}).exit_code, 0);
  const Json uploaded = Json::parse(Content(file));
  struct Case {
    const char* what;
    int table;
    int point;  // 1 to 32
    Json xy;
    std::vector<std::string> parts;
  };
  const std::vector<Case> cases = {
      {"x too high", 1, 3, Json::parse("[100000, 3]"),
       {"table 1, point 3: 100000 is outside the range of " + RangeOf("Param_Calc_LinX_3_0")}},
      {"y too low", 2, 2, Json::parse("[100, -100000]"),
       {"table 2, point 2: -100000 is outside the range of " + RangeOf("Param_Calc_LinY_2_1")}},
      {"far too high", 1, 2, Json::parse("[1e300, 100]"),
       {"table 1, point 2: ", "is outside the range of " + RangeOf("Param_Calc_LinX_2_0")}},
      {"one point", 2, 2, Json::parse("[0, 0]"),
       {"table 2, 1 point in use", "1 is outside the range of " + RangeOf("Param_Calc_LinCount_1")}},
  };
  const std::string device = Content(state_);
  const std::size_t recorded = Records().size();  // the upload's own write-backs
  for (const auto& c : cases) {
    Json dataset = uploaded;
    dataset["tables"][c.table - 1]["points"][c.point - 1] = c.xy;
    // A value of its own that differs too: it must not go in either.
    dataset["values"]["Param_AI_Damping_0"]["raw"] = 7.5;
    const std::string bad = Path("bad.json");
    std::ofstream(bad, std::ios::binary) << dataset.dump();
    const auto r = Run({"download", bad});
    EXPECT_EQ(r.exit_code, 1) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.what;
    auto parts = c.parts;
    parts.insert(parts.begin(), "'" + bad + "': ");
    parts.push_back("nothing was written");
    ExpectOneLine(r, parts, c.what);
    EXPECT_EQ(Content(state_), device) << c.what << ": the device changed";
    EXPECT_EQ(Records().size(), recorded) << c.what << ": the audit trail shows a write";
  }
}

TEST_F(TableChecks, TableReadShowsThePointsInUseAndTheStatusInWords) {
  // The status variable's entries as the module names them: internal names,
  // which a technician never reads.
  const auto described = RunDdhost({"describe", "--json", "--item", "StatusCallback_00"});
  ASSERT_EQ(described.exit_code, 0) << described.err;
  std::vector<std::string> internal;
  const Json entries = Json::parse(described.out)["items"][0]["type"]["enum"];
  for (const auto& e : entries) {
    internal.push_back(e["description"].get<std::string>());
  }
  ASSERT_FALSE(internal.empty());
  auto expect_words = [&](const std::string& status, const std::string& words) {
    EXPECT_EQ(status, words);
    for (const auto& name : internal) EXPECT_EQ(status.find(name), std::string::npos) << status;
  };

  for (int table : {1, 2}) {
    const std::string t = std::to_string(table);
    const std::string count_name = "Param_Calc_LinCount_" + std::to_string(table - 1);
    const auto count = Run({"read", count_name, "--json"});
    ASSERT_EQ(count.exit_code, 0) << count.err;
    const Json held = Json::parse(count.out)["value"];
    ASSERT_EQ(held, 2) << "the factory's tables hold 2 points";

    const auto text = Run({"table", "read", t});
    ASSERT_EQ(text.exit_code, 0) << text.err;
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "table " + t + ": read from the device, 2 points in use");

    const auto json = Run({"table", "read", t, "--json"});
    ASSERT_EQ(json.exit_code, 0) << json.err;
    const Json doc = Json::parse(json.out);
    EXPECT_EQ(doc["count"], held);
    expect_words(doc["status"].get<std::string>(), "read from the device");
  }

  const auto written = Run({"table", "write", "2", "--point", "4:0", "--point", "12:50", "--point", "20:100", "--json"});
  ASSERT_EQ(written.exit_code, 0) << written.err;
  const Json doc = Json::parse(written.out);
  EXPECT_EQ(doc["count"], 3);
  expect_words(doc["status"].get<std::string>(), "written into the device");
  EXPECT_EQ(Json::parse(Run({"read", "Param_Calc_LinCount_1", "--json"}).out)["value"], 3);
  const auto again = Run({"table", "read", "2"});
  EXPECT_EQ(again.out.substr(0, again.out.find('\n')), "table 2: read from the device, 3 points in use");
}

// The document goes out only once the job has done all it must: an audit
// trail that could not be kept fails the job, and --json then says so alone.
TEST_F(TableChecks, TableJsonIsPrintedOnlyAfterTheAuditTrailWasKept) {
  const auto r = Run({"table", "write", "1", "--point", "4:0", "--point", "20:100", "--json"},
                     {{"DDHOST_AUDIT_LOG", "/dev/full"}});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  const Json doc = Json::parse(r.out);  // one document, nothing before it
  ASSERT_TRUE(doc.contains("error")) << r.out;
  EXPECT_FALSE(doc.contains("points")) << r.out;
  EXPECT_NE(doc["error"].get<std::string>().find("audit log"), std::string::npos) << r.out;
}

}  // namespace
