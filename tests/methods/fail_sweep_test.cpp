// Every method, online and offline, run against the simulated device and
// failed at each step it checks for an abort: nothing crashes, nothing runs after the failed step but the abort
// sequence, and that sequence runs the abort methods registered so far, in
// order, each in abort mode.
#include <regex>

#include <gtest/gtest.h>

#include "catalog/registry.h"
#include "device/sim_transport.h"
#include "device/simulated_quendal.h"
#include "host/command_link.h"
#include "host/method_runtime.h"
#include "tests/support/fixture.h"

namespace {

using namespace testing_support;
using Lines = std::vector<std::string>;

// A dataset that uses both linearisation tables, so that the table methods
// and the download hook go all the way.
void SetDataset(host::Host& h, device::SimulatedQuendal& device) {
  h.SetValue("Param_Calc_Type_0", std::int64_t{4});
  h.SetValue("Param_Calc_Type_1", std::int64_t{6});
  h.SetValue("DDCsingleStorage_copy_of_Param_FC_HW_Options", std::int64_t{5});
  device.Set("Param_FC_HW_Options", std::int64_t{5});
  for (int t = 0; t <= 1; ++t) {
    for (int n = 1; n <= 32; ++n) {
      const std::string point = std::to_string(n) + "_" + std::to_string(t);
      h.SetValue("Param_Calc_LinX_" + point, n * 1.5);
      h.SetValue("Param_Calc_LinY_" + point, n * 2.5);
    }
  }
}

Lines RunOnce(const std::string& method, bool online, int fail_at) {
  auto h = LoadHost();
  auto device = std::make_shared<device::SimulatedQuendal>(*h.module);
  h->SetCommandLink(std::make_shared<host::HartCommandLink>(
      *h, std::make_shared<device::SimTransport>(device)));
  SetDataset(*h, *device);
  if (online) h->SetValue("loc_isOnline", std::int64_t{1});
  host::MethodRuntime runtime(*h);
  runtime.SetFailAt(fail_at);
  runtime.Execute(method);
  return runtime.trace();
}

bool IsAbortableStep(const std::string& line) {
  static const std::regex step(R"(^(SendCommand|CallBuiltin1|CallBuiltin2|Delay)\()");
  return std::regex_search(line, step);
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// Checks the trace of a run whose `fail_at`-th abortable step failed.
void CheckAbortSequence(const Lines& trace, int fail_at) {
  std::size_t at = 0;
  int steps = 0;
  std::vector<std::string> registered;
  static const std::regex add(R"re(^AddAbortMethod\("([^"]+)"\)$)re");
  for (; at < trace.size(); ++at) {
    std::smatch m;
    if (std::regex_match(trace[at], m, add)) registered.push_back(m[1]);
    if (IsAbortableStep(trace[at]) && ++steps == fail_at) break;
  }
  ASSERT_LT(at, trace.size()) << "step " << fail_at << " never came";
  Lines expected_tail = {"IsAborted() -> -1"};
  std::string list = "[";
  for (const auto& name : registered) list += (list.size() > 1 ? ", " : "") + Quoted(name);
  list += "]";
  expected_tail.push_back("AbortMethods() -> " + list);
  std::size_t k = at + 1;
  for (; k < trace.size() && k < at + 3; ++k) EXPECT_EQ(trace[k], expected_tail[k - at - 1]);
  // Each registered abort method runs nested, in abort mode, in order.
  for (const auto& name : registered) {
    ASSERT_LT(k, trace.size());
    EXPECT_EQ(trace[k], "  ExecuteMethodBody(" + Quoted(name) + ", true)");
    for (++k; k < trace.size() && trace[k].rfind("  ", 0) == 0 &&
              trace[k].rfind("  ExecuteMethodBody(", 0) != 0;
         ++k) {
    }
  }
  ASSERT_LT(k, trace.size());
  EXPECT_EQ(trace[k], "AbortMethods() -> " + list);
  EXPECT_EQ(k + 1, trace.size()) << "a step ran after the failed one: " << trace[k + 1];
}

TEST(MethodFailures, EveryMethodFailedAtEachAbortableStep) {
  int runs = 0;
  for (std::string_view name : quendal::catalog::kMethodNames) {
    const std::string method(name);
    for (bool online : {true, false}) {
      SCOPED_TRACE(method + (online ? " online" : " offline"));
      Lines clean;
      ASSERT_NO_THROW(clean = RunOnce(method, online, 0));
      const int steps = static_cast<int>(std::count_if(clean.begin(), clean.end(), IsAbortableStep));
      for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE("--fail-at " + std::to_string(n));
        Lines trace;
        ASSERT_NO_THROW(trace = RunOnce(method, online, n));
        CheckAbortSequence(trace, n);
        ++runs;
      }
    }
  }
  // The table methods alone check well over a hundred steps each.
  EXPECT_GT(runs, 500);
}

}  // namespace
