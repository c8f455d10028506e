// The post-edit, post-write and configuration actions run in process against
// the stand-in device: each whole `ddhost run` output (trace, changed host
// values, changed device parameters) matches tests/golden/actions/.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "host/method_runtime.h"
#include "tests/methods/fake_device.h"
#include "tests/methods/run_cases.h"

namespace {

using namespace testing_support;
using Values = std::map<std::string, host::Variant>;

Values HostValues(host::Host& h) {
  Values values;
  for (const auto& item : h.registry().items) {
    if (auto v = std::dynamic_pointer_cast<host::Variable>(item)) values[v->name()] = v->value;
  }
  return values;
}

// A value never set counts as 0 (or as the empty text).
bool Same(const host::Variant& a, const host::Variant& b) {
  if (a == b) return true;
  auto nothing = [](const host::Variant& v) {
    return v.IsEmpty() || (v.IsText() ? v.AsText().empty() : v.AsDouble() == 0);
  };
  if (a.IsEmpty() || b.IsEmpty()) return nothing(a) && nothing(b);
  if (a.IsText() || b.IsText()) return false;
  return a.AsDouble() == b.AsDouble();
}

void AppendChanges(std::vector<std::string>& out, const char* title, const Values& before,
                   const Values& after) {
  out.push_back(std::string("--- ") + title);
  for (const auto& [name, value] : after) {
    auto it = before.find(name);
    if (Same(it == before.end() ? host::Variant() : it->second, value)) continue;
    out.push_back(name + " = " + host::TraceValue(value));
  }
}

std::vector<RunCase> LoadActionRuns() { return LoadRunCases("tests/golden/actions/runs.json"); }

TEST(ActionRuns, WholeOutputsMatchAgainstAStandInDevice) {
  const auto cases = LoadActionRuns();
  ASSERT_GE(cases.size(), 100u);
  auto h = LoadHost();
  const Values fresh = HostValues(*h);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [name, value] : fresh) h->SetValue(name, value);
    auto device = std::make_shared<FakeDevice>();
    h->SetCommandLink(device);
    for (const auto& [name, value] : c.sets) h->SetValue(name, host::ParseValue(value));
    if (c.online) h->SetValue("loc_isOnline", std::int64_t{1});
    for (const auto& [name, value] : c.device_sets) device->values[name] = host::ParseValue(value);
    const Values before = HostValues(*h);
    const Values device_before(device->values.begin(), device->values.end());

    host::MethodRuntime runtime(*h);
    runtime.SetFailAt(c.fail_at);
    runtime.Execute(c.method);

    std::vector<std::string> output = runtime.trace();
    AppendChanges(output, "values", before, HostValues(*h));
    AppendChanges(output, "device", device_before, Values(device->values.begin(), device->values.end()));
    EXPECT_TRUE(SameLines(SplitLines(ReadSourceFile("tests/golden/actions/" + c.name + ".txt")), output));
  }
}

// The device measures on its own clock, which a run's prompts move on: its
// live values, memories and operating hours are no effect of an action.
bool Measured(const std::string& line) {
  for (const char* prefix : {"Param_Act", "Param_Min", "Param_Max", "Param_Op_Hour "}) {
    if (line.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

std::vector<std::string> WithoutMeasuredValues(std::vector<std::string> lines) {
  auto device = std::find(lines.begin(), lines.end(), "--- device");
  lines.erase(std::remove_if(device, lines.end(), Measured), lines.end());
  return lines;
}

TEST(ActionRuns, DdhostAgainstTheSimulatedDeviceMatchesTheGoldenOutputs) {
  for (const auto& c : LoadActionRuns()) {
    SCOPED_TRACE(c.name);
    const auto result = RunDdhost(c.args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(SameLines(SplitLines(ReadSourceFile("tests/golden/actions/" + c.name + ".txt")),
                          WithoutMeasuredValues(SplitLines(result.out))));
  }
}

// The lines of one section ("values" or "device") of a `ddhost run` output.
std::set<std::string> Section(const std::string& out, const std::string& title) {
  std::set<std::string> lines;
  bool in = false;
  for (const auto& line : SplitLines(out)) {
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
TEST(ActionRuns, InputOneOffSwitchesOffItsDependantsInDeviceAndHost) {
  for (const auto& c : LoadActionRuns()) {
    if (c.name != "signal_type_0_off_online") continue;
    const auto result = RunDdhost(c.args);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    for (const char* title : {"values", "device"}) {
      SCOPED_TRACE(title);
      const auto changed = Section(result.out, title);
      for (const char* line :
           {"Param_DispAI1 = 0", "Param_Calc_Type_0 = 0", "Param_DispCalc1 = 0", "Param_Calc_Type_1 = 0",
            "Param_DispCalc2 = 0", "Param_AO_Source_0 = 0", "Param_AO_Source_1 = 0", "Param_Relay_Source_1 = 0"}) {
        EXPECT_TRUE(changed.count(line)) << line;
      }
      // Relay 1 follows input 2, which stays on.
      for (const auto& line : changed) EXPECT_NE(line.rfind("Param_Relay_Source_0 ", 0), 0u) << line;
    }
    return;
  }
  FAIL() << "no run signal_type_0_off_online";
}

}  // namespace
