// --device sim:FILE: the simulated Quendal keeps its state in FILE from one
// ddhost process to the next; plain sim starts new in every invocation. A
// damaged state file is refused and left as it is.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/device_folder.h"
#include "tests/support/fixture.h"

namespace {

using testing_support::Content;
using testing_support::Put;
using testing_support::RunDdhost;
namespace fs = std::filesystem;

class SimStateFile : public testing_support::DeviceFolder {
 protected:
  std::string Read(const std::string& name) {
    const auto r = Run({"read", name});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
  }
};

TEST_F(SimStateFile, TheDeviceKeepsItsStateFromOneProcessToTheNext) {
  EXPECT_FALSE(fs::exists(state_));
  EXPECT_EQ(Read("Param_AI_Unit_0"), "Param_AI_Unit_0 = \"mbar\"\n") << "a missing file: the factory setup";
  ASSERT_TRUE(fs::exists(state_)) << "created after the job";

  const auto w = Run({"write", "Param_AI_Unit_0", "bar"});
  ASSERT_EQ(w.exit_code, 0) << w.err;
  EXPECT_EQ(Read("Param_AI_Unit_0"), "Param_AI_Unit_0 = \"bar\"\n");
  const auto id = Run({"identify", "--device-set", "tag=KEPT-1"});
  ASSERT_EQ(id.exit_code, 0) << id.err;
  const auto again = Run({"identify", "--json"});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(nlohmann::json::parse(again.out)["values"]["tag"], "KEPT-1");

  // Plain sim is new in every invocation, and leaves the file alone.
  const std::string kept = Content(state_);
  const auto fresh = RunDdhost({"read", "Param_AI_Unit_0"});
  EXPECT_EQ(fresh.out, "Param_AI_Unit_0 = \"mbar\"\n");
  EXPECT_EQ(Content(state_), kept);
}

TEST_F(SimStateFile, AFailedJobLeavesTheDeviceAsItIsNow) {
  // The table write fails part-way and leaves the device in download mode.
  Run({"run", "WriteTableToDevice_00", "--online"});
  EXPECT_EQ(Read("Param_Download"), "Param_Download = 1\n");
  // A refused write changes nothing, in the device nor in the file (the host
  // refuses a measured value before the device would).
  const std::string before = Content(state_);
  const auto refused = Run({"write", "Param_ActAI1", "5"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err,
            "ddhost: write Param_ActAI1: Analog input 1 (Param_ActAI1) is a value the device measures or keeps by "
            "itself; it cannot be written; nothing was sent\n");
  EXPECT_EQ(Content(state_), before);
}

TEST_F(SimStateFile, ADamagedStateFileIsRefusedAndLeftAsItIs) {
  ASSERT_EQ(Run({"write", "Param_AI_Unit_0", "bar"}).exit_code, 0);
  const std::string good = Content(state_);
  struct Case {
    std::string what;
    std::string content;
  };
  const Case cases[] = {
      {"cut short", good.substr(0, good.size() / 3)},
      {"no JSON at all", "\x01\x02 not a state"},
      {"another document", "{\"items\": []}"},
      {"a later version", std::string(good).replace(good.find("\"version\": 1"), 12, "\"version\": 9")},
      {"a value the device cannot hold",
       std::string(good).replace(good.find("\"Param_AI_Unit_0\": \"bar\""), 24, "\"Param_AI_Unit_0\": \"barometric\"")},
  };
  for (const auto& c : cases) {
    Put(state_, c.content);
    const auto r = Run({"read", "Param_AI_Unit_0"});
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err.rfind("ddhost: the simulated device's state file '" + state_ + "' cannot be used: ", 0), 0u)
        << c.what << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.what << ": one line, got " << r.err;
    EXPECT_EQ(r.err.find("[json."), std::string::npos) << "no library text: " << r.err;
    EXPECT_EQ(Content(state_), c.content) << c.what << ": the file is left as it is";
  }
  // A folder where the file should be.
  fs::remove(state_);
  fs::create_directory(state_);
  const auto folder = Run({"read", "Param_AI_Unit_0"});
  EXPECT_EQ(folder.exit_code, 1);
  EXPECT_EQ(folder.err.find('\n'), folder.err.size() - 1) << folder.err;
  EXPECT_TRUE(fs::is_directory(state_));
}

TEST_F(SimStateFile, BadUsageChangesNeitherTheDeviceNorItsFile) {
  ASSERT_EQ(Run({"identify", "--device-set", "tag=FIRST"}).exit_code, 0);
  const std::string before = Content(state_);
  const auto r = Run({"identify", "--device-set", "tag=SECOND", "--device-set", "device_id=99999999"});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(Content(state_), before);
  EXPECT_EQ(RunDdhost({"--device", "sim:", "identify"}).exit_code, 2);
}

TEST_F(SimStateFile, AStateThatCannotBeWrittenFailsTheJob) {
  const std::string nowhere = (dir_ / "no-such-folder" / "quendal.json").string();
  const auto r = RunDdhost({"--device", "sim:" + nowhere, "read", "Param_AI_Unit_0"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "Param_AI_Unit_0 = \"mbar\"\n");
  EXPECT_EQ(r.err.rfind("ddhost: the simulated device's state was not kept: ", 0), 0u) << r.err;
  EXPECT_FALSE(fs::exists(nowhere));
}

}  // namespace
