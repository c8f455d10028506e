// The benchmarks, then one table of the performance goals: each goal's
// figure beside its baseline from the same run, their ratio and the target.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A goal compares one benchmark with the baseline that does only the work
// that cannot be avoided, by their times per iteration; or, where one
// benchmark times both in turns, reads the ratio from its counter; or, for
// allocations, subtracts one counter from another: the baseline benchmark's
// (CounterAbove) or, where one benchmark counts both, its own (Counters).
enum class Compare { Times, Counter, CounterAbove, Counters };

struct Goal {
  std::string title;
  const char* figure;    // benchmark name
  // Times, CounterAbove: the baseline's benchmark name; Counter: the counter
  // holding the baseline's time (its name ends in _us or _ns); Counters: the
  // counter holding the baseline's count.
  const char* baseline;
  const char* counter;   // the ratio (Counter) or the figure's count (CounterAbove, Counters)
  Compare compare;
  double target;  // 0: shown for comparison, no goal
};

std::vector<Goal> Goals() {
  std::vector<Goal> goals = {
      {"describe of every item, JSON included / computing alone", "DescribeWithJson", "compute_us", "x_compute",
       Compare::Counter, 2.5},
      {"(before) describe through a tree and dump / computing alone", "DescribeThroughTreeAndDump",
       "DescribeComputeOnly", nullptr, Compare::Times, 0},
      {"variables: module / replay of its host calls", "AllVariablesThroughTheModule",
       "AllVariablesHostCallsAlone", nullptr, Compare::Times, 1.1},
      {"variables: heap allocations per item above the replay", "AllVariablesThroughTheModule",
       "AllVariablesHostCallsAlone", "allocs_per_item", Compare::CounterAbove, 0},
  };
  // The other item kinds, each measured in turns with its replay by one benchmark.
  const std::pair<const char*, const char*> kinds[] = {
      {"menus", "Menus"}, {"methods", "Methods"}, {"commands", "Commands"},
      {"arrays", "Arrays"}, {"collections", "Collections"}};
  for (const auto& [kind, benchmark] : kinds) {
    goals.push_back({std::string(kind) + ": module / replay of its host calls", benchmark, "replay_us", "x_replay",
                     Compare::Counter, 1.1});
    goals.push_back({std::string(kind) + ": heap allocations per item above the replay", benchmark,
                     "replay_allocs_per_item", "allocs_per_item", Compare::Counters, 0});
  }
  goals.insert(goals.end(), {
      {"dispatch of one routine: last registered name / first", "MethodDispatchFirstAgainstLast", "first_ns",
       "x_first", Compare::Counter, 1.1},
      {"upload job / bare round trips of the same frames", "UploadAgainstBareFrames", "bare_us", "x_bare",
       Compare::Counter, 1.5},
      {"one read (command 170) through the host / bare frames", "ThroughTheHost", "RawFrames", nullptr,
       Compare::Times, 0},
      {"HART-IP command 170 round trip / bare TCP echo", "HartIpCommand170", "echo_us", "x_echo",
       Compare::Counter, 1.2},
      {"(floor) the echo served by an asio event loop / bare echo", "HartIpCommand170", "echo_us",
       "x_asio_echo", Compare::Counter, 0},
      {"(one core) HART-IP round trip / bare TCP echo", "HartIpCommand170OneCore", "echo_us", "x_echo",
       Compare::Counter, 0},
      {"(one core, floor) asio event loop echo / bare echo", "HartIpCommand170OneCore", "echo_us",
       "x_asio_echo", Compare::Counter, 0},
      {"process: ddhost describe --json / ddhost info (CPU)", "DescribeProcess", "info_us", "x_info",
       Compare::Counter, 2.0},
  });
  return goals;
}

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

// A counter of time holds microseconds unless its name ends in _ns.
double NanosPer(std::string_view counter) { return counter.ends_with("_ns") ? 1 : 1e3; }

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
  for (const auto& goal : Goals()) {
    const Result* figure = Find(results, goal.figure);
    const Result* baseline = goal.compare == Compare::Counter    ? nullptr
                             : goal.compare == Compare::Counters ? figure
                                                                 : Find(results, goal.baseline);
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
        // The figure as the ratio says it: one benchmark may time several
        // things against the same baseline.
        if (auto time = Counter(*figure, goal.baseline)) {
          base = Micros(*time * NanosPer(goal.baseline));
          figure_text = Micros(*ratio * *time * NanosPer(goal.baseline));
        }
        break;
      }
      case Compare::CounterAbove:
      case Compare::Counters: {
        if (baseline == nullptr) continue;
        auto mine = Counter(*figure, goal.counter);
        auto theirs = goal.compare == Compare::Counters ? Counter(*figure, goal.baseline)
                                                        : Counter(*baseline, goal.counter);
        if (!mine || !theirs) continue;
        value = Fixed(*mine - *theirs);
        figure_text = Fixed(*mine);
        base = Fixed(*theirs);
        break;
      }
    }
    char target[16] = "-";
    if (goal.target > 0) std::snprintf(target, sizeof target, "<= %.1f", goal.target);
    std::printf("%-60s %8s %14s %14s %8s\n", goal.title.c_str(), value.c_str(), figure_text.c_str(), base.c_str(),
                target);
  }
  std::printf("\nTimes are CPU time per iteration; where one benchmark times a figure and its baseline\n"
              "in turns, the times it measured itself (processor time of the thread or of the child\n"
              "processes; for the HART-IP row, elapsed time). On a busy machine they are noisy:\n"
              "scripts/count-instructions.sh counts instructions of whole ddhost processes instead.\n");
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
