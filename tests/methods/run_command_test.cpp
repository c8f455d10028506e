// `ddhost run` through the real command line against the built-in simulated
// device: a few rows of the golden folders as whole outputs, the exit status
// of a run that succeeds, fails a step, aborts or cannot reach its device,
// and the usage errors.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/support/scenario.h"

namespace {

using namespace testing_support;

// The device measures on its own clock, which a run's prompts move on: its
// live values, memories and operating hours are no effect of a method.
bool Measured(const std::string& line) {
  for (const char* prefix : {"Param_Act", "Param_Min", "Param_Max", "Param_Op_Hour "}) {
    if (line.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

Lines WithoutMeasuredValues(Lines lines) {
  auto device = std::find(lines.begin(), lines.end(), "--- device");
  lines.erase(std::remove_if(device, lines.end(), Measured), lines.end());
  return lines;
}

std::size_t LineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// Rows chosen to cover what only the real command line and the simulated
// device do: HART frames, the device's own checks, its clock across a reset.
const std::vector<std::pair<std::string, std::vector<std::string>>> kThroughDdhost = {
    {"tests/golden/methods",
     {"contract_example", "init_upload_online", "init_download_whg", "read_table_00_online",
      "read_table_00_fail_third_x", "write_table_00_fail_at_write", "write_table_01_count_1"}},
    {"tests/golden/actions",
     {"signal_type_0_off_online", "application_fail_at_2_online", "reset_user_online",
      "reset_user_fail_at_3_online", "refresh_hw_config_changed_online"}},
};

TEST(RunCommand, ChosenRowsGiveTheGoldenOutputsAndExitStatus) {
  for (const auto& [folder, names] : kThroughDdhost) {
    const auto runs = LoadGoldenRuns(folder);
    for (const auto& name : names) {
      SCOPED_TRACE(folder + "/" + name);
      auto row = std::find_if(runs.begin(), runs.end(), [&](const GoldenRun& r) { return r.name == name; });
      ASSERT_NE(row, runs.end());
      const auto result = RunDdhost(row->args);
      const bool success = ExpectedToSucceed(row->scenario);
      EXPECT_EQ(result.exit_code, success ? 0 : 1) << result.err;
      EXPECT_EQ(LineCount(result.err), success ? 0u : 1u) << result.err;
      EXPECT_TRUE(SameLines(*row->scenario.output, WithoutMeasuredValues(SplitLines(result.out))));
    }
  }
}

struct ExitCase {
  std::string title;
  std::vector<std::string> args;
  int exit_code;
  std::string message;      // what standard error's one line must say ("" : nothing)
  std::string output_tail;  // how standard output must end: the lists, whole
};

TEST(RunCommand, ExitStatusFollowsTheRun) {
  const ExitCase cases[] = {
      {"every step succeeds",
       {"run", "post_edit_Param_AI_Tag_0_online", "--online", "--set", "Param_AI_Tag_0=TANK-01"},
       0,
       "",
       "--- values\nParam_Diag_DeviceTag = \"TANK-01\"\nvariable_array_index = 496\n--- device\n"
       "Param_Diag_DeviceTag = \"TANK-01\"\n"},
      {"the device refuses a write: the table stays in download mode",
       {"run", "WriteTableToDevice_00"},
       1,
       "ddhost: WriteTableToDevice_00: step 3, SendCommand(171), failed: response code 4 (Value was too low)",
       "--- device\nParam_Download = 1\n"},
      {"a step made to fail runs the abort sequence",
       {"run", "ReadTableFromDevice_00", "--fail-at", "3"},
       1,
       "ddhost: ReadTableFromDevice_00: step 3, SendCommand(170), failed: made to fail on purpose",
       "StatusCallback_00 = 21\nvariable_array_index = 13888\n--- device\n"},
      {"the download hook asks the host to stop",
       {"run", "__DDC__init_download", "--online", "--device-set", "Param_WHG=1"},
       1,
       "ddhost: __DDC__init_download asked the host to stop (__DDC__abort_process = 3: Download aborted, "
       "device has activated the WHG- overfill protection.)",
       "__DDC__abort_process = 3\nvariable_array_index = 29872\n--- device\n"},
      {"a device that cannot be reached",
       {"--device", "hartip://127.0.0.1:1", "run", "__DDC__init_upload", "--online"},
       1,
       "ddhost: __DDC__init_upload: step 1, SendCommand(0), failed: cannot connect to hartip://127.0.0.1:1",
       "IsAborted() -> -1\nAbortMethods() -> []\nAbortMethods() -> []\n--- values\n--- device\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const auto result = RunDdhost(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    if (c.message.empty()) {
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
      EXPECT_EQ(LineCount(result.err), 1u) << result.err;
    }
    ASSERT_GE(result.out.size(), c.output_tail.size());
    EXPECT_EQ(result.out.substr(result.out.size() - c.output_tail.size()), c.output_tail) << result.out;
  }
}

TEST(RunCommand, BadUsageExitsWithTwo) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"run", "post_read_isonline"}, "unknown method"},
      {{"run", "post_read_isOnline", "--set", "Param_Nonsense=1"}, "Param_Nonsense"},
      {{"run", "post_read_isOnline", "--set", "loc_isOnline"}, "NAME=VALUE"},
      {{"run", "post_read_isOnline", "--device-set", "Param_Nonsense=1"}, "Param_Nonsense"},
      {{"run", "post_read_isOnline", "--fail-at", "-1"}, "ddhost: --fail-at takes a step number from 1, not '-1'\n"},
      {{"run", "post_read_isOnline", "--fail-at", "0"}, "ddhost: --fail-at takes a step number from 1, not '0'\n"},
      {{"run", "post_read_isOnline", "--fail-at", "x"}, "--fail-at takes a step number from 1"},
      {{"run", "post_read_isOnline", "--fail-at", "99999999999999999999"}, "--fail-at takes a step number from 1"},
      {{"run"}, "METHOD"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args.back());
    const auto result = RunDdhost(args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("ddhost: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    EXPECT_EQ(LineCount(result.err), 1u) << result.err;
  }
}

}  // namespace
