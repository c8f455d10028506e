// describe of all 623 items: the document as `ddhost describe --json` writes
// it, against the same items computed on the same fresh objects in the same
// order without any JSON (the work describe cannot avoid). The tree that the
// command line built before it wrote a stream is kept as a third figure.
#include <benchmark/benchmark.h>

#include <streambuf>

#include "bench/host_calls.h"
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

void DescribeComputeOnly(benchmark::State& state) {
  auto& h = *Shared().host;
  for (auto _ : state) {
    h.errors().texts.clear();
    host::ForEachComputedItem(h, {}, [](const host::ComputedItem& c) { benchmark::DoNotOptimize(c.attrs.get()); });
  }
}
BENCHMARK(DescribeComputeOnly)->Unit(benchmark::kMillisecond);

void DescribeWithJson(benchmark::State& state) {
  auto& h = *Shared().host;
  Discard discard;
  std::ostream out(&discard);
  for (auto _ : state) {
    h.errors().texts.clear();
    host::PrintDescribe(h, {}, out);
  }
}
BENCHMARK(DescribeWithJson)->Unit(benchmark::kMillisecond);

void DescribeThroughTreeAndDump(benchmark::State& state) {
  auto& h = *Shared().host;
  for (auto _ : state) {
    h.errors().texts.clear();
    benchmark::DoNotOptimize(host::Describe(h, {}).dump());
  }
}
BENCHMARK(DescribeThroughTreeAndDump)->Unit(benchmark::kMillisecond);

}  // namespace
