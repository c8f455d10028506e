// Datasets and their jobs as a technician meets them: a file of another
// device model, or one that can be read two ways, is refused by every job
// that reads it, and the file and the device stay as they were; a job that
// fails after its work is done says so in its one document (--json) as
// well as on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/support/device_folder.h"
#include "tests/support/fixture.h"

namespace {

using testing_support::CommandResult;
using testing_support::Content;
using testing_support::Put;
using testing_support::RunDdhost;
using testing_support::RunProgram;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

std::string Joined(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += a + " ";
  return s;
}

class DatasetChecks : public testing_support::DeviceFolder {
 protected:
  void SetUp() override {
    DeviceFolder::SetUp();
    if (HasFatalFailure()) return;
    base_ = Path("base.json");
    const auto up = Run({"upload", "--out", base_});
    ASSERT_EQ(up.exit_code, 0) << up.err;
    base_text_ = Content(base_);
  }
  // The uploaded dataset with one piece of its text replaced (the first
  // occurrence), as an editor leaves it.
  std::string Edited(const std::string& from, const std::string& to) const {
    std::string text = base_text_;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }
  // The device's parameters as its state file keeps them.
  Json Parameters() { return Json::parse(Content(state_))["parameters"]; }

  std::string base_, base_text_;
};

// One line on standard error, nothing a library says.
void ExpectOneLine(const CommandResult& r, const std::string& what) {
  EXPECT_FALSE(r.err.empty()) << what;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << what << ": one line, got " << r.err;
  EXPECT_EQ(r.err.find("json.exception"), std::string::npos) << what << ": " << r.err;
}

// Every job that reads a dataset, FILE standing for it. Each refuses what
// the file holds before it shows, writes or compares anything.
const std::vector<std::vector<std::string>> kReaders = {
    {"report", "FILE", "--html", "REPORT"},
    {"edit", "Param_AI_Damping_0", "3", "--offline", "--dataset", "FILE"},
    {"menu", "offline", "FILE"},
    {"diff", "FILE", "BASE"},
    {"diff", "FILE", "device"},
    {"download", "FILE"},
};

void CheckRefusedByEveryReader(const std::string& file, const std::string& report,
                               const std::string& base, const std::function<CommandResult(std::vector<std::string>)>& run,
                               const std::function<Json()>& device, const std::string& what,
                               const std::vector<std::string>& words) {
  const std::string before = Content(file);
  for (const auto& reader : kReaders) {
    for (bool json : {false, true}) {
      if (json && reader[0] == "report") continue;  // writes a page, not a document
      std::vector<std::string> args;
      for (const auto& a : reader) args.push_back(a == "FILE" ? file : a == "REPORT" ? report : a == "BASE" ? base : a);
      if (json) args.push_back("--json");
      const Json settings = device();
      const auto r = run(args);
      const std::string label = what + ": " + Joined(args);
      EXPECT_EQ(r.exit_code, 1) << label << r.err << r.out;
      ExpectOneLine(r, label);
      for (const auto& w : words) EXPECT_NE(r.err.find(w), std::string::npos) << label << ": " << r.err;
      if (json) {
        const Json doc = Json::parse(r.out, nullptr, false);
        EXPECT_EQ(doc, Json({{"error", r.err.substr(std::string("ddhost: ").size(), r.err.size() - 9)}}))
            << label << r.out;
      } else {
        EXPECT_TRUE(r.out.empty()) << label << r.out;
      }
      EXPECT_EQ(Content(file), before) << label << ": the file changed";
      EXPECT_FALSE(fs::exists(report)) << label << ": a report was written";
      EXPECT_EQ(device(), settings) << label << ": the device changed";
    }
  }
}

// A dataset made from the uploaded one by replacing one text, and the parts
// of the one line that refuses it.
struct EditCase {
  std::string what;
  std::string from, to;
  std::vector<std::string> words;
};

TEST_F(DatasetChecks, ADatasetOfAnotherModelIsRefusedByEveryJobThatReadsIt) {
  const EditCase cases[] = {
      {"another device type", "\"device_type\": 169", "\"device_type\": 170", {"device type 170"}},
      {"another maker", "\"manufacturer_id\": 243", "\"manufacturer_id\": 38", {"manufacturer 38"}},
  };
  const std::string file = Path("other.json");
  for (const auto& c : cases) {
    Put(file, Edited(c.from, c.to));
    auto words = c.words;
    // download compares with the connected device, the others with what the module describes
    CheckRefusedByEveryReader(
        file, Path("r.html"), base_, [&](std::vector<std::string> args) {
          const bool download = args[0] == "download";
          auto r = Run(args);
          // Every job names the model the file was made for.
          if (download) {
            EXPECT_NE(r.err.find("was made for"), std::string::npos) << r.err;
          } else {
            EXPECT_NE(r.err.find("was made for another device model"), std::string::npos) << Joined(args) << r.err;
            EXPECT_NE(r.err.find("this module describes manufacturer 243 (Velmora), device type 169"),
                      std::string::npos)
                << r.err;
            for (const auto& w : words) EXPECT_NE(r.err.find(w), std::string::npos) << Joined(args) << r.err;
          }
          return r;
        },
        [&] { return Parameters(); }, c.what, {});
  }
}

TEST_F(DatasetChecks, ADatasetThatReadsTwoWaysIsRefusedByEveryJobThatReadsIt) {
  const EditCase cases[] = {
      {"a value given twice", "\"values\": {", "\"values\": {\"Param_AI_Damping_0\": 7.5, ",
       {"is ambiguous", "\"Param_AI_Damping_0\" is given twice in \"values\""}},
      {"another model, then the right one", "\"device_type\": 169", "\"device_type\": 170, \"device_type\": 169",
       {"is ambiguous", "\"device_type\" is given twice in \"device\""}},
      {"a raw value given twice", "\"raw\": ", "\"raw\": 1, \"raw\": ", {"is ambiguous", "\"raw\" is given twice in"}},
      {"the format given twice", "\"format\": ", "\"format\": \"x\", \"format\": ",
       {"is ambiguous", "\"format\" is given twice"}},
      // get<int>() would cut these down to 2 and 169.
      {"a version beyond any int", "\"version\": 2", "\"version\": 4294967298",
       {"is a dataset of version 4294967298, newer than this ddhost reads"}},
      {"a device type beyond 16 bits", "\"device_type\": 169", "\"device_type\": 4294967465",
       {"device_type 4294967465 is outside 0 to 65535"}},
      {"a negative version", "\"version\": 2", "\"version\": -2", {"\"version\" is no whole number from 1 up"}},
      {"a device id beyond 24 bits", "\"device_id\": ", "\"device_id\": 4294967296, \"was_device_id\": ",
       {"device_id 4294967296 is no whole number from 0 to 16777215"}},
      {"a table count beyond the table", "\"count\": ", "\"count\": 4294967298, \"was\": ",
       {"the count of table 1 (4294967298) is no whole number from 0 to 32"}},
  };
  const std::string file = Path("ambiguous.json");
  for (const auto& c : cases) {
    Put(file, Edited(c.from, c.to));
    CheckRefusedByEveryReader(
        file, Path("r.html"), base_, [&](std::vector<std::string> args) { return Run(args); },
        [&] { return Parameters(); }, c.what, c.words);
  }
}

TEST_F(DatasetChecks, AValueBeyondAnyIntegerIsRefusedNotWrappedAround) {
  // 2^64 - 1 would come out as -1, which a signed parameter might take.
  const std::string file = Path("huge.json");
  Json doc = Json::parse(base_text_);
  doc["values"]["Param_AI_Damping_0"]["raw"] = 18446744073709551615ULL;
  Put(file, doc.dump(2));
  const Json settings = Parameters();
  for (const auto& job : std::vector<std::vector<std::string>>{
           {"download", file}, {"menu", "offline", file}, {"edit", "Param_AI_Unit_0", "bar", "--offline", "--dataset", file}}) {
    const std::string before = Content(file);
    const auto r = Run(job);
    EXPECT_EQ(r.exit_code, 1) << Joined(job) << r.err;
    ExpectOneLine(r, Joined(job));
    EXPECT_NE(r.err.find("holds 18446744073709551615, larger than any value a device holds"), std::string::npos)
        << Joined(job) << r.err;
    EXPECT_EQ(Content(file), before);
    EXPECT_EQ(Parameters(), settings);
  }
}

TEST_F(DatasetChecks, ADeviceStateThatReadsTwoWaysIsRefusedAndLeftAsItIs) {
  const std::string state = Content(state_);
  auto inserted = [&](const std::string& after, const std::string& text) {
    std::string out = state;
    const auto at = out.find(after);
    EXPECT_NE(at, std::string::npos) << after;
    if (at != std::string::npos) out.insert(at + after.size(), text);
    return out;
  };
  auto with = [&](const std::function<void(Json&)>& change) {
    Json doc = Json::parse(state);
    change(doc);
    return doc.dump(1);
  };
  struct Case {
    std::string what;
    std::string text;   // the state file
    std::string words;  // a part of the one line
  };
  const Case cases[] = {
      {"a parameter given twice", inserted("\"parameters\": {", "\"Param_AI_Damping_0\": 9.5,"),
       "it is ambiguous: \"Param_AI_Damping_0\" is given twice in \"parameters\""},
      {"an identity value given twice", inserted("\"identity\": {", "\"device_type\": 170,"),
       "it is ambiguous: \"device_type\" is given twice in \"identity\""},
      // 2^64 - 1 would come out as -1, which a signed parameter might take.
      {"a value beyond any integer",
       with([](Json& d) { d["parameters"]["Param_AI_Damping_0"] = 18446744073709551615ULL; }),
       "Param_AI_Damping_0 is 18446744073709551615, larger than any value the device holds"},
      {"a clock beyond any integer", with([](Json& d) { d["clock_ms"] = 18446744073709551615ULL; }),
       "'clock_ms' is not a time in milliseconds"},
  };
  for (const auto& c : cases) {
    Put(state_, c.text);
    for (bool json : {false, true}) {
      std::vector<std::string> args = {"read", "Param_AI_Damping_0"};
      if (json) args.push_back("--json");
      const auto r = Run(args);
      EXPECT_EQ(r.exit_code, 1) << c.what << r.err;
      ExpectOneLine(r, c.what);
      EXPECT_NE(r.err.find("the simulated device's state file"), std::string::npos) << c.what << r.err;
      EXPECT_NE(r.err.find(c.words), std::string::npos) << c.what << ": " << r.err;
      EXPECT_EQ(Content(state_), c.text) << c.what << ": the state file changed";
    }
  }
}

// A job whose last step fails after its work is done prints one document,
// and that document carries the failure; standard error has the same line.
TEST_F(DatasetChecks, AJobThatFailsAtItsLastStepPrintsOneDocumentWithTheError) {
  // Any write to /dev/full fails as a full disk does.
  const testing_support::EnvChanges full_log = {{"DDHOST_AUDIT_LOG", "/dev/full"}};
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string words;          // a part of the one line
    bool device_written;        // the device took the values (what the line must say)
  };
  const std::string dataset = Path("download.json");
  {
    Json doc = Json::parse(base_text_);
    doc["values"]["Param_AI_Damping_0"]["raw"] = 4.5;
    Put(dataset, doc.dump(2));
  }
  const Case cases[] = {
      {"write", {"write", "Param_AI_Damping_0", "5.5"}, "the device took the values; the audit log lacks them", true},
      {"edit", {"edit", "Param_AI_Damping_0", "6.5"}, "the device took the values; the audit log lacks them", true},
      {"download", {"download", dataset}, "the device took the values; the audit log lacks them", true},
  };
  for (const auto& c : cases) {
    for (bool json : {false, true}) {
      auto args = c.args;
      if (json) args.push_back("--json");
      const auto r = Run(args, full_log);
      const std::string label = Joined(args);
      EXPECT_EQ(r.exit_code, 1) << label << r.err;
      ExpectOneLine(r, label);
      EXPECT_NE(r.err.find(c.words), std::string::npos) << label << r.err;
      if (json) {
        const Json doc = Json::parse(r.out, nullptr, false);
        ASSERT_TRUE(doc.is_object()) << label << ": one document, got " << r.out;
        EXPECT_EQ(doc.value("error", ""), r.err.substr(8, r.err.size() - 9)) << label << r.out;
        if (c.args[0] == "write") {
          EXPECT_EQ(doc["ok"], false) << r.out;
        }
      }
    }
  }
  // A scan that finds nothing knows it before it prints.
  {
    const auto r = RunDdhost({"scan", "--json", "--device-set", "polling_address=20"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    ExpectOneLine(r, "scan");
    const Json doc = Json::parse(r.out, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << "one document, got " << r.out;
    EXPECT_EQ(doc["devices"], Json::array());
    EXPECT_EQ(doc["error"], "no device answered at polling addresses 0-15");
  }
  // What the lines said: the device holds the values.
  EXPECT_EQ(Parameters()["Param_AI_Damping_0"], 4.5);

  // An offline edit whose file cannot be written back: nothing changed,
  // and the file is as it was. A file-size limit makes the write fail as a
  // full disk would, whatever rights the test runs with.
  const std::string file = Path("offline.json");
  Put(file, base_text_);
  for (bool json : {false, true}) {
    std::vector<std::string> args = {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", DDHOST_PATH, "edit",
                                     "Param_AI_Damping_0", "3", "--offline", "--dataset", file};
    if (json) args.push_back("--json");
    const auto r = RunProgram("/bin/sh", args);
    const std::string label = Joined(args);
    EXPECT_EQ(r.exit_code, 1) << label << r.err;
    ExpectOneLine(r, label);
    EXPECT_NE(r.err.find("cannot write '" + file + "'"), std::string::npos) << label << r.err;
    if (json) {
      EXPECT_EQ(Json::parse(r.out, nullptr, false), Json({{"error", r.err.substr(8, r.err.size() - 9)}})) << r.out;
    } else {
      EXPECT_TRUE(r.out.empty()) << "nothing changed, so no change is listed: " << r.out;
    }
    EXPECT_EQ(Content(file), base_text_);
  }
}

}  // namespace
