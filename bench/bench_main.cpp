// The benchmarks, then one table of the performance goals: each goal's
// figure beside its baseline from the same run, their ratio and the target.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// A goal compares one benchmark with the baseline that does only the work
// that cannot be avoided, by their times per iteration; or, where one
// benchmark times both in turns, reads the ratio from its counter; or, for
// allocations, subtracts the baseline's counter from the figure's.
enum class Compare { Times, Counter, CounterAbove };

struct Goal {
  const char* title;
  const char* figure;    // benchmark name
  const char* baseline;  // benchmark name (Times, CounterAbove); for Counter, the counter of the baseline in us
  const char* counter;   // counter name (Counter, CounterAbove)
  Compare compare;
  double target;  // 0: shown for comparison, no goal
};

const Goal kGoals[] = {
    {"describe of every item, JSON included / computing alone", "DescribeWithJson", "DescribeComputeOnly",
     nullptr, Compare::Times, 2.5},
    {"(before) describe through a tree and dump / computing alone", "DescribeThroughTreeAndDump",
     "DescribeComputeOnly", nullptr, Compare::Times, 0},
    {"variables: module / replay of its host calls", "AllVariablesThroughTheModule", "AllVariablesHostCallsAlone",
     nullptr, Compare::Times, 1.1},
    {"menus: module / replay of its host calls", "AllMenusThroughTheModule", "AllMenusHostCallsAlone", nullptr,
     Compare::Times, 1.1},
    {"methods: module / replay of its host calls", "AllMethodsThroughTheModule", "AllMethodsHostCallsAlone", nullptr,
     Compare::Times, 1.1},
    {"commands: module / replay of its host calls", "AllCommandsThroughTheModule", "AllCommandsHostCallsAlone",
     nullptr, Compare::Times, 1.1},
    {"arrays: module / replay of its host calls", "AllArraysThroughTheModule", "AllArraysHostCallsAlone", nullptr,
     Compare::Times, 1.1},
    {"collections: module / replay of its host calls", "AllCollectionsThroughTheModule",
     "AllCollectionsHostCallsAlone", nullptr, Compare::Times, 1.1},
    {"variables: heap allocations per item above the replay", "AllVariablesThroughTheModule",
     "AllVariablesHostCallsAlone", "allocs_per_item", Compare::CounterAbove, 0},
    {"menus: heap allocations per item above the replay", "AllMenusThroughTheModule", "AllMenusHostCallsAlone",
     "allocs_per_item", Compare::CounterAbove, 0},
    {"methods: heap allocations per item above the replay", "AllMethodsThroughTheModule",
     "AllMethodsHostCallsAlone", "allocs_per_item", Compare::CounterAbove, 0},
    {"commands: heap allocations per item above the replay", "AllCommandsThroughTheModule",
     "AllCommandsHostCallsAlone", "allocs_per_item", Compare::CounterAbove, 0},
    {"arrays: heap allocations per item above the replay", "AllArraysThroughTheModule", "AllArraysHostCallsAlone",
     "allocs_per_item", Compare::CounterAbove, 0},
    {"collections: heap allocations per item above the replay", "AllCollectionsThroughTheModule",
     "AllCollectionsHostCallsAlone", "allocs_per_item", Compare::CounterAbove, 0},
    {"dispatch of one routine: last of its family / first", "ComputeVarAttrsByName/last_of_family",
     "ComputeVarAttrsByName/first_of_family", nullptr, Compare::Times, 1.1},
    {"upload job / bare round trips of the same frames", "UploadThroughTheHost", "UploadBareFrames", nullptr,
     Compare::Times, 1.5},
    {"one read (command 170) through the host / bare frames", "ThroughTheHost", "RawFrames", nullptr,
     Compare::Times, 0},
    {"HART-IP command 170 round trip / bare TCP echo", "HartIpCommand170", "echo_us", "x_echo", Compare::Counter,
     1.2},
    {"process: ddhost describe --json / ddhost info (CPU)", "DescribeProcess", "info_us", "x_info",
     Compare::Counter, 2.0},
};

struct Result {
  double ns = 0;  // per iteration: CPU time, or the time the benchmark measured itself
  std::map<std::string, double> counters;
};

// Shows every run as the console does and keeps what the table needs.
class TableReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      Result r;
      // A benchmark that times itself (a child process, a peer's thread) says so.
      const bool own_time = run.run_name.time_type == "manual_time";
      r.ns = (own_time ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) * TimeUnitFactor(run.time_unit);
      for (const auto& [name, counter] : run.counters) r.counters[name] = counter.value;
      std::string key = run.run_name.function_name;
      if (!run.run_name.args.empty()) key += "/" + run.run_name.args;
      results[key] = r;
    }
  }
  std::map<std::string, Result> results;

 private:
  static double TimeUnitFactor(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1;
    }
  }
};

std::string Micros(double ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f us", ns / 1e3);
  return text;
}

std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

const Result* Find(const std::map<std::string, Result>& results, const char* name) {
  if (name == nullptr) return nullptr;
  auto it = results.find(name);
  return it == results.end() ? nullptr : &it->second;
}

std::optional<double> Counter(const Result& r, const char* name) {
  auto it = r.counters.find(name);
  if (it == r.counters.end()) return std::nullopt;
  return it->second;
}

void PrintGoals(const std::map<std::string, Result>& results) {
  if (results.empty()) return;
  std::printf("\n%-60s %8s %14s %14s %8s\n", "goal", "ratio", "figure", "baseline", "target");
  for (const auto& goal : kGoals) {
    const Result* figure = Find(results, goal.figure);
    const Result* baseline = goal.compare == Compare::Counter ? nullptr : Find(results, goal.baseline);
    if (figure == nullptr) continue;
    std::string value, figure_text = Micros(figure->ns), base = "-";
    switch (goal.compare) {
      case Compare::Times:
        if (baseline == nullptr) continue;
        value = Fixed(figure->ns / baseline->ns);
        base = Micros(baseline->ns);
        break;
      case Compare::Counter: {
        auto ratio = Counter(*figure, goal.counter);
        if (!ratio) continue;
        value = Fixed(*ratio);
        if (auto us = Counter(*figure, goal.baseline)) base = Micros(*us * 1e3);
        break;
      }
      case Compare::CounterAbove: {
        if (baseline == nullptr) continue;
        auto mine = Counter(*figure, goal.counter), theirs = Counter(*baseline, goal.counter);
        if (!mine || !theirs) continue;
        value = Fixed(*mine - *theirs);
        figure_text = Fixed(*mine);
        base = Fixed(*theirs);
        break;
      }
    }
    char target[16] = "-";
    if (goal.target > 0) std::snprintf(target, sizeof target, "<= %.1f", goal.target);
    std::printf("%-60s %8s %14s %14s %8s\n", goal.title, value.c_str(), figure_text.c_str(), base.c_str(), target);
  }
  std::printf("\nTimes are CPU time per iteration (for the process and HART-IP rows, the time the benchmark\n"
              "took itself). On a busy machine they are noisy: scripts/count-instructions.sh counts\n"
              "instructions of whole ddhost processes instead.\n");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintGoals(reporter.results);
  return 0;
}
