// Dispatch cost by item name.
#include <benchmark/benchmark.h>

#include "catalog/names.h"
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

}  // namespace
