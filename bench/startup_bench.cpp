// Start-up: `ddhost describe --json` as a whole process (load the module,
// initialise the host, compute and write all 623 items) against `ddhost
// info` (load the module, initialise the host, read its identification):
// the CPU time of each child process, run in turns so that both see the
// same load. The counter x_info is the ratio.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

// CPU seconds (user and system) of one run of ddhost with these arguments,
// its output thrown away; negative when it could not run or failed.
double RunDdhost(const std::vector<std::string>& args) {
  std::vector<std::string> all{DDHOST_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void DescribeProcess(benchmark::State& state) {
  double describe_s = 0, info_s = 0;
  for (auto _ : state) {
    const double describe = RunDdhost({"describe", "--json"});
    const double info = RunDdhost({"info"});
    if (describe < 0 || info < 0) {
      state.SkipWithError("ddhost failed; build it first (make build)");
      return;
    }
    describe_s += describe;
    info_s += info;
    state.SetIterationTime(describe);
  }
  state.counters["x_info"] = describe_s / info_s;
  state.counters["info_us"] = benchmark::Counter(info_s * 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(DescribeProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
