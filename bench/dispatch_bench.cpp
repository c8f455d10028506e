// Dispatch cost by item name, and a whole describe of every item.
#include <benchmark/benchmark.h>

#include "catalog/names.h"
#include "host/describe.h"
#include "host/host.h"

namespace {

struct Loaded {
  std::unique_ptr<host::LoadedModule> module = host::LoadedModule::Load(QUENDAL_MODULE_PATH);
  std::unique_ptr<host::Host> host = [this] {
    auto h = std::make_unique<host::Host>(*module);
    h->Initialize();
    return h;
  }();
};

Loaded& Shared() {
  static Loaded loaded;
  return loaded;
}

void ComputeVarAttrsByName(benchmark::State& state, std::string name) {
  auto& h = *Shared().host;
  for (auto _ : state) {
    hostmodel::Ptr<hostmodel::DDVariable> obj = std::make_shared<host::Variable>();
    benchmark::DoNotOptimize(h.dd().ComputeVarAttrs(h, h, name, obj));
  }
}
BENCHMARK_CAPTURE(ComputeVarAttrsByName, first_registered,
                  std::string(quendal::catalog::kVariableNames.front()));
BENCHMARK_CAPTURE(ComputeVarAttrsByName, last_registered,
                  std::string(quendal::catalog::kVariableNames.back()));
BENCHMARK_CAPTURE(ComputeVarAttrsByName, unknown_name, std::string("no_such_variable"));

void DescribeAllItems(benchmark::State& state) {
  auto& h = *Shared().host;
  for (auto _ : state) {
    h.errors().texts.clear();
    benchmark::DoNotOptimize(host::Describe(h, {}));
  }
}
BENCHMARK(DescribeAllItems)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Every attribute of every item, computed once on fresh objects (no JSON).
void ComputeEveryItem(benchmark::State& state) {
  auto& h = *Shared().host;
  std::vector<std::pair<std::string, host::ItemKind>> items;
  for (const auto& item : h.registry().items) items.emplace_back(item->name(), item->Ref()->Kind());
  for (auto _ : state) {
    h.errors().texts.clear();
    for (const auto& [name, kind] : items) {
      switch (kind) {
        case host::ItemKind::Variable:
          benchmark::DoNotOptimize(h.ComputeVariable(name));
          benchmark::DoNotOptimize(h.ComputeVariableValidity(name));
          break;
        case host::ItemKind::Command: benchmark::DoNotOptimize(h.ComputeCommand(name)); break;
        case host::ItemKind::Menu: benchmark::DoNotOptimize(h.ComputeMenu(name)); break;
        case host::ItemKind::Method: benchmark::DoNotOptimize(h.ComputeMethod(name)); break;
        case host::ItemKind::Array: benchmark::DoNotOptimize(h.ComputeArray(name)); break;
        case host::ItemKind::Collection: benchmark::DoNotOptimize(h.ComputeCollection(name)); break;
      }
    }
  }
}
BENCHMARK(ComputeEveryItem)->Unit(benchmark::kMicrosecond);

}  // namespace
