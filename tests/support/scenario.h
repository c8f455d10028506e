#pragma once
// Method scenarios as rows: the settings and the device's state before the
// run, the method and the step made to fail, and what the run must leave (its
// trace, the host values and device parameters it changes, and whether it
// succeeds). Every row runs in process through host::RunMethod, the code
// behind `ddhost run`, against the stand-in device; a few rows also run
// through the real command line against the simulated device.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/method_trace.h"
#include "tests/support/fixture.h"

namespace testing_support {

using Values = std::map<std::string, host::Variant>;
using Lines = std::vector<std::string>;

struct Scenario {
  std::string title;
  std::string method;
  Values values;              // host values before the run (loc_isOnline among them)
  Lines trace;                // the body's lines, after ExecuteMethodBody and GetMethodContext
  Values after = {};          // host values the run must leave
  Values device_after = {};   // device parameters the run must leave
  Values device = {};         // device parameters before the run
  int fail_at = 0;            // the N-th checked step fails (0: none)
  bool in_abort = false;      // the body runs in abort mode
  // The whole expected output (trace, "--- values", "--- device"), where the
  // row has one; it then stands in for `trace`.
  std::optional<Lines> output = std::nullopt;
};

struct ScenarioRun {
  host::MethodRunReport report;
  Values values;  // every host value after the run
  Values device;  // every device parameter after the run
};

// Runs the row's method on a host holding only the row's values, connected
// to a stand-in device holding the row's parameters.
ScenarioRun RunScenario(const Scenario& row);

// Runs the row and compares everything it expects; failures name the row.
void Check(const Scenario& row);

// Whether the run must count as a success: no step fails (no IsAborted
// answers true) and __DDC__abort_process ends at 0.
bool ExpectedToSucceed(const Scenario& row);

// A row of a golden folder's runs.json: its `ddhost run` arguments and its
// whole expected output (NAME.txt), taken apart into a scenario.
struct GoldenRun {
  std::string name;
  std::vector<std::string> args;  // starting with "run"
  Scenario scenario;
};
// folder: e.g. "tests/golden/methods"
std::vector<GoldenRun> LoadGoldenRuns(const std::string& folder);

std::vector<std::string> SplitLines(const std::string& text);
// Compares whole outputs; on a difference the message shows the first
// differing line with a few lines around it.
::testing::AssertionResult SameLines(const std::vector<std::string>& expected,
                                     const std::vector<std::string>& actual);

}  // namespace testing_support
