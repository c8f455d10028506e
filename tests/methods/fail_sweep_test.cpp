// Every method, online and offline, run against the simulated device and
// failed at each step it checks for an abort: nothing crashes, nothing runs
// after the failed step but the abort sequence, that sequence runs the abort
// methods registered so far, in order, each in abort mode, and the run is
// reported as failed at that step. The methods are dealt out to a few shards
// so that CTest runs them side by side.
#include <algorithm>
#include <regex>

#include <gtest/gtest.h>

#include "device/sim_transport.h"
#include "device/simulated_quendal.h"
#include "host/command_link.h"
#include "host/method_trace.h"
#include "tests/support/fixture.h"

namespace {

using namespace testing_support;
using Lines = std::vector<std::string>;

constexpr int kShards = 8;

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

// One host for the shard; every run starts from its fresh values against a
// new simulated device.
struct Bench {
  LoadedHost h = LoadHost();
  host::ValueMap fresh = host::SavedValues(*h);

  host::MethodRunReport Run(const std::string& method, bool online, int fail_at) {
    for (const auto& [name, value] : fresh) h->SetValue(name, value);
    auto device = std::make_shared<device::SimulatedQuendal>();
    h->SetCommandLink(std::make_shared<host::HartCommandLink>(*h, std::make_shared<device::SimTransport>(device)));
    SetDataset(*h, *device);
    if (online) h->SetValue("loc_isOnline", std::int64_t{1});
    host::MethodRunRequest request;
    request.method = method;
    request.fail_at = fail_at;
    auto report = host::RunMethod(*h, request, nullptr);
    h->SetCommandLink(nullptr);
    return report;
  }
};

// The methods the module registers, in registration order.
std::vector<std::string> MethodNames(host::Host& h) {
  std::vector<std::string> names;
  for (const auto& item : h.registry().items) {
    if (item->AsMethod()) names.push_back(item->name());
  }
  return names;
}

bool IsAbortableStep(const std::string& line) {
  static const std::regex step(R"(^(SendCommand|CallBuiltin1|CallBuiltin2|Delay)\()");
  return std::regex_search(line, step);
}

// The n-th step the top-level run checks for an abort, as its line shows it.
std::string NthStep(const Lines& trace, int n) {
  for (const auto& line : trace) {
    if (IsAbortableStep(line) && --n == 0) return line;
  }
  return "(no such step)";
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

class MethodFailures : public ::testing::TestWithParam<int> {};

TEST_P(MethodFailures, EveryMethodFailedAtEachAbortableStep) {
  Bench bench;
  const auto methods = MethodNames(*bench.h);
  ASSERT_EQ(methods.size(), 119u);
  int runs = 0;
  for (std::size_t m = static_cast<std::size_t>(GetParam()); m < methods.size(); m += kShards) {
    const std::string& method = methods[m];
    for (bool online : {true, false}) {
      SCOPED_TRACE(method + (online ? " online" : " offline"));
      host::MethodRunReport clean;
      ASSERT_NO_THROW(clean = bench.Run(method, online, 0));
      const int steps = static_cast<int>(std::count_if(clean.trace.begin(), clean.trace.end(), IsAbortableStep));
      // A table transfer reads or writes each of its 32 points, X and Y.
      if (method.rfind("ReadTableFromDevice", 0) == 0 || method.rfind("WriteTableToDevice", 0) == 0) {
        EXPECT_GT(steps, 64);
      }
      for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE("step " + std::to_string(n) + " fails");
        host::MethodRunReport failed;
        ASSERT_NO_THROW(failed = bench.Run(method, online, n));
        CheckAbortSequence(failed.trace, n);
        // ddhost run names the step on standard error and exits 1.
        EXPECT_EQ(failed.failure.value_or("success"),
                  method + ": step " + std::to_string(n) + ", " + NthStep(failed.trace, n) +
                      ", failed: made to fail on purpose");
        ++runs;
      }
    }
  }
  // Every shard holds methods that check steps (the sweep fails some 650 runs in all).
  EXPECT_GT(runs, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, MethodFailures, ::testing::Range(0, kShards));

}  // namespace
