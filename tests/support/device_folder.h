#pragma once
// A folder of the test's own, removed afterwards, holding what a technician's
// command line leaves behind: the state file of the simulated Quendal
// (`--device sim:FILE`, so the device lives on from one ddhost run to the
// next) and the audit trail of what was written into it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fixture.h"

namespace testing_support {

// A file's bytes as they are (empty when it cannot be read).
inline std::string Content(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The file holds exactly this afterwards, as an editor leaves it.
inline void Put(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class DeviceFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the suite, so that a folder left by a crash says whose it is.
    const std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    std::string name = "/tmp/ddhost_" + suite + "_XXXXXX";
    ASSERT_NE(::mkdtemp(name.data()), nullptr) << name;
    dir_ = name;
    state_ = Path("quendal.state");
    log_ = Path("audit.jsonl");
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // ddhost on the test's one simulated device, its writes in the test's
  // audit log; `env` comes after, so it may name another log.
  CommandResult Run(std::vector<std::string> args, const EnvChanges& env = {}) const {
    args.insert(args.begin(), {"--device", "sim:" + state_});
    EnvChanges all = {{"DDHOST_AUDIT_LOG", log_}};
    all.insert(all.end(), env.begin(), env.end());
    return RunDdhost(args, all);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The audit trail's records, one for each value written into the device.
  std::vector<Json> Records() const {
    std::vector<Json> out;
    std::istringstream in(Content(log_));
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
  }

  std::filesystem::path dir_;
  std::string state_;  // the simulated device's state file
  std::string log_;    // the audit log
};

}  // namespace testing_support
