// The jobs that read a device's configuration run the module's post-read
// actions, which write the output ranges and the relays' settings back into
// the device: those writes are in the audit trail like any other.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tests/support/fixture.h"

namespace {

using testing_support::RunDdhost;
using Json = nlohmann::json;

// What the sources' post-read actions write: each output's range, each
// relay's function, set points and hysteresis.
const std::set<std::string> kWrittenBack = {
    "Param_AO_LowerRange_0",    "Param_AO_UpperRange_0",    "Param_AO_LowerRange_1",   "Param_AO_UpperRange_1",
    "Param_Relay_Function_0",   "Param_Relay_SetPoint_0",   "Param_Relay_SetPoint2_0", "Param_Relay_Hysteresis_0",
    "Param_Relay_Function_1",   "Param_Relay_SetPoint_1",   "Param_Relay_SetPoint2_1", "Param_Relay_Hysteresis_1",
};

// Each job writes to its own audit log file, so the set of parameters read back from that file
// belongs to that one job. The first upload only produces the dataset that the diff case compares
// with the device.
TEST(UploadAudit, EveryJobThatReadsTheConfigurationRecordsItsWriteBacks) {
  // The process id in the directory name keeps test runs that happen at the same time from sharing
  // files.
  const auto dir = std::filesystem::temp_directory_path() / ("ddhost_upload_audit_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string dataset = (dir / "factory.json").string();
  ASSERT_EQ(RunDdhost({"upload", "--out", dataset}).exit_code, 0);
  const struct {
    std::vector<std::string> args;
    std::string job;
  } cases[] = {
      {{"upload"}, "upload"},
      {{"diff", dataset, "device"}, "diff"},
      {{"menu", "online"}, "menu online"},
  };
  for (const auto& c : cases) {
    const std::string log = (dir / (c.job + ".jsonl")).string();
    const auto r = RunDdhost(c.args, {{"DDHOST_AUDIT_LOG", log}});
    ASSERT_EQ(r.exit_code, 0) << c.job << ": " << r.err;
    std::set<std::string> recorded;
    std::ifstream in(log);
    // Each line of the log must be one complete JSON record; a line that does not parse makes
    // Json::parse throw, and the test fails.
    for (std::string line; std::getline(in, line);) {
      const Json record = Json::parse(line);
      recorded.insert(record["parameter"].get<std::string>());
      EXPECT_EQ(record["job"], c.job);
      // The post-read actions write back the values that were just read, so each record's old and
      // new values must be equal.
      EXPECT_EQ(record["old"], record["new"]) << c.job << ": the device's own value written back";
    }
    // Comparing sets ignores how often a parameter was written, but any missing or extra parameter
    // fails the check.
    EXPECT_EQ(recorded, kWrittenBack) << c.job;
  }
  std::filesystem::remove_all(dir);
}

TEST(UploadAudit, AnUploadWhoseLogCannotBeOpenedSendsNothing) {
  const auto dir = std::filesystem::temp_directory_path() / ("ddhost_upload_nolog_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string state = (dir / "device.json").string();
  // An identify job runs first, so the state file holds the device as it was before the upload.
  ASSERT_EQ(RunDdhost({"--device", "sim:" + state, "identify"}).exit_code, 0);
  const std::string before = [&] {
    std::ifstream in(state);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // The log path ends in '/' and so names a directory, which cannot be opened as a log file.
  const auto r = RunDdhost({"--device", "sim:" + state, "upload"}, {{"DDHOST_AUDIT_LOG", dir.string() + "/"}});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("cannot open the audit log"), std::string::npos) << r.err;
  std::ifstream in(state);
  // Comparing the whole state file byte for byte shows that the upload refused to start, not only
  // that it reported an error.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before) << "the device saw no job";
  std::filesystem::remove_all(dir);
}

}  // namespace
