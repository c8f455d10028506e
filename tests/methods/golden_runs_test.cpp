// The method runs of the golden folders, each row run in process through the
// host's method runner against the stand-in device: whole outputs (trace,
// changed host values, changed device parameters) and success or failure.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/scenario.h"

namespace {

using namespace testing_support;

TEST(GoldenRuns, HooksAndTableTransfers) {
  const auto runs = LoadGoldenRuns("tests/golden/methods");
  ASSERT_EQ(runs.size(), 42u);
  for (const auto& r : runs) Check(r.scenario);
}

TEST(GoldenRuns, PostEditPostWriteAndConfigurationActions) {
  const auto runs = LoadGoldenRuns("tests/golden/actions");
  ASSERT_EQ(runs.size(), 134u);
  for (const auto& r : runs) Check(r.scenario);
}

// The lines of one section ("values" or "device") of a run's output.
std::set<std::string> Section(const Lines& output, const std::string& title) {
  std::set<std::string> lines;
  bool in = false;
  for (const auto& line : output) {
    if (line.rfind("--- ", 0) == 0) {
      in = line == "--- " + title;
      continue;
    }
    if (in) lines.insert(line);
  }
  return lines;
}

// Switching analog input 1 off online switches off its display, the
// calculated values that use it and the outputs and relays that follow
// them, in the device as in the host.
TEST(GoldenRuns, InputOneOffSwitchesOffItsDependantsInDeviceAndHost) {
  const auto runs = LoadGoldenRuns("tests/golden/actions");
  auto it = std::find_if(runs.begin(), runs.end(), [](const GoldenRun& r) { return r.name == "signal_type_0_off_online"; });
  ASSERT_NE(it, runs.end());
  const auto output = RunScenario(it->scenario).report.Output();
  for (const char* title : {"values", "device"}) {
    SCOPED_TRACE(title);
    const auto changed = Section(output, title);
    for (const char* line :
         {"Param_DispAI1 = 0", "Param_Calc_Type_0 = 0", "Param_DispCalc1 = 0", "Param_Calc_Type_1 = 0",
          "Param_DispCalc2 = 0", "Param_AO_Source_0 = 0", "Param_AO_Source_1 = 0", "Param_Relay_Source_1 = 0"}) {
      EXPECT_TRUE(changed.count(line)) << line;
    }
    // Relay 1 follows input 2, which stays on.
    for (const auto& line : changed) EXPECT_NE(line.rfind("Param_Relay_Source_0 ", 0), 0u) << line;
  }
}

}  // namespace
