// The benchmarks, then one table of the performance goals: each goal's
// figure beside its baseline from the same run, their ratio and the target.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// A goal compares one benchmark with the baseline that does only the work
// that cannot be avoided; or, where one benchmark times both in turns, reads
// the ratio from its counter.
struct Goal {
  const char* title;
  const char* figure;    // benchmark name
  const char* baseline;  // benchmark name, or nullptr when `counter` holds the ratio
  const char* counter;
  double target;
};

const Goal kGoals[] = {
    {"describe of every item, JSON included / computing alone", "DescribeWithJson", "DescribeComputeOnly",
     nullptr, 2.5},
    {"(before) describe through a tree and dump / computing alone", "DescribeThroughTreeAndDump",
     "DescribeComputeOnly", nullptr, 0},
    {"HART-IP command 170 round trip / bare TCP echo", "HartIpCommand170", nullptr, "x_echo", 1.2},
};

struct Result {
  double cpu_ns = 0;  // per iteration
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
      r.cpu_ns = run.GetAdjustedCPUTime() * TimeUnitFactor(run.time_unit);
      for (const auto& [name, counter] : run.counters) r.counters[name] = counter.value;
      results[run.benchmark_name()] = r;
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

void PrintGoals(const std::map<std::string, Result>& results) {
  std::printf("\n%-64s %8s %14s %14s %8s\n", "goal", "ratio", "figure", "baseline", "target");
  for (const auto& goal : kGoals) {
    auto figure = results.find(goal.figure);
    if (figure == results.end()) continue;
    std::string ratio, base = "-";
    if (goal.baseline != nullptr) {
      auto baseline = results.find(goal.baseline);
      if (baseline == results.end()) continue;
      char text[16];
      std::snprintf(text, sizeof text, "%.2f", figure->second.cpu_ns / baseline->second.cpu_ns);
      ratio = text;
      base = Micros(baseline->second.cpu_ns);
    } else {
      auto counter = figure->second.counters.find(goal.counter);
      if (counter == figure->second.counters.end()) continue;
      char text[16];
      std::snprintf(text, sizeof text, "%.2f", counter->second);
      ratio = text;
    }
    char target[16] = "-";
    if (goal.target > 0) std::snprintf(target, sizeof target, "<= %.1f", goal.target);
    std::printf("%-64s %8s %14s %14s %8s\n", goal.title, ratio.c_str(), Micros(figure->second.cpu_ns).c_str(),
                base.c_str(), target);
  }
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
