// Dispatch by item name: the same routine reached through the name that
// comes first and the name that comes last of its family in the module's
// item list (so the two runs differ only in where the name stands), and a
// name the module does not know. The counter allocs_per_call is the heap
// allocations of one call above those of the host objects made for it.
#include <cctype>
#include <map>

#include "bench/allocations.h"
#include "bench/host_calls.h"
#include "catalog/names.h"

namespace {

bench::Loaded& Shared() {
  static bench::Loaded loaded;
  return loaded;
}

// A variable's family: its name without the channel and point numbers.
std::string Family(std::string_view name) {
  std::string family;
  for (char c : name) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) family += c;
  }
  return family;
}

// The first and the last name of the family that stands farthest apart in
// the item list: the linearisation points, computed by one routine.
std::pair<std::string, std::string> FarthestOfOneFamily() {
  const auto& names = quendal::catalog::kVariableNames;
  std::map<std::string, std::pair<std::size_t, std::size_t>> spans;
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto [it, added] = spans.try_emplace(Family(names[i]), i, i);
    if (!added) it->second.second = i;
  }
  std::pair<std::size_t, std::size_t> widest{0, 0};
  for (const auto& [family, span] : spans) {
    if (span.second - span.first > widest.second - widest.first) widest = span;
  }
  return {std::string(names[widest.first]), std::string(names[widest.second])};
}

void ComputeVarAttrsByName(benchmark::State& state, std::string name) {
  auto& h = *Shared().host;
  // The host's own allocations for one call: the fresh object and its reference.
  const std::size_t before_fresh = bench::Allocations();
  benchmark::DoNotOptimize(bench::Fresh<host::Variable>(name, hostmodel::ItemKind::Variable));
  const std::size_t fresh = bench::Allocations() - before_fresh;
  std::size_t calls = 0, allocations = 0;
  for (auto _ : state) {
    const std::size_t before = bench::Allocations();
    hostmodel::Ptr<hostmodel::DDVariable> obj = bench::Fresh<host::Variable>(name, hostmodel::ItemKind::Variable);
    benchmark::DoNotOptimize(h.dd().ComputeVarAttrs(h, h, name, obj));
    allocations += bench::Allocations() - before - fresh;
    ++calls;
  }
  state.SetLabel(name);
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(calls);
}

const auto kFamily = FarthestOfOneFamily();
BENCHMARK_CAPTURE(ComputeVarAttrsByName, first_of_family, kFamily.first);
BENCHMARK_CAPTURE(ComputeVarAttrsByName, last_of_family, kFamily.second);
BENCHMARK_CAPTURE(ComputeVarAttrsByName, unknown_name, std::string("no_such_variable"));

}  // namespace
