// describe of all 623 items: the document as `ddhost describe --json` writes
// it, against the same items computed on the same fresh objects in the same
// order without any JSON (the work describe cannot avoid), timed in turns in
// the thread's processor time so that both see the same machine (the counter
// x_compute is their ratio, goal at most 2.5). The tree that the command line
// built before it wrote a stream is kept as a third figure.
#include <benchmark/benchmark.h>

#include <streambuf>

#include "bench/host_calls.h"
#include "bench/thread_clock.h"
#include "host/describe.h"

namespace {

using bench::Loaded;

Loaded& Shared() {
  static Loaded loaded;
  return loaded;
}

// Standard output for a benchmark: takes every byte and keeps none.
class Discard final : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void ComputeEveryItem(host::Host& h) {
  h.errors().texts.clear();
  host::ForEachComputedItem(h, {}, [](const host::ComputedItem& c) { benchmark::DoNotOptimize(c.attrs.get()); });
}

void DescribeComputeOnly(benchmark::State& state) {
  auto& h = *Shared().host;
  for (auto _ : state) ComputeEveryItem(h);
}
BENCHMARK(DescribeComputeOnly)->Unit(benchmark::kMillisecond);

void DescribeWithJson(benchmark::State& state) {
  using Clock = bench::ThreadClock;
  auto& h = *Shared().host;
  Discard discard;
  std::ostream out(&discard);
  double compute_ns = 0, json_ns = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ComputeEveryItem(h);
    const auto t1 = Clock::now();
    h.errors().texts.clear();
    host::PrintDescribe(h, {}, out);
    const auto t2 = Clock::now();
    compute_ns += static_cast<double>((t1 - t0).count());
    json_ns += static_cast<double>((t2 - t1).count());
    state.SetIterationTime(static_cast<double>((t2 - t1).count()) / 1e9);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["compute_us"] = compute_ns / n / 1e3;
  state.counters["json_us"] = json_ns / n / 1e3;
  state.counters["x_compute"] = compute_ns > 0 ? json_ns / compute_ns : 0;
}
BENCHMARK(DescribeWithJson)->Unit(benchmark::kMillisecond)->UseManualTime();

void DescribeThroughTreeAndDump(benchmark::State& state) {
  auto& h = *Shared().host;
  for (auto _ : state) {
    h.errors().texts.clear();
    benchmark::DoNotOptimize(host::Describe(h, {}).dump());
  }
}
BENCHMARK(DescribeThroughTreeAndDump)->Unit(benchmark::kMillisecond);

}  // namespace
