// Cost of the channel parameters' attribute routines: a linearisation point
// (fixed attributes), a relay set point (format through its source, unit
// text) and a signal range (conditional enumeration).
#include <benchmark/benchmark.h>

#include "host/host.h"

namespace {

host::Host& ChannelHost() {
  static auto module = host::LoadedModule::Load(QUENDAL_MODULE_PATH);
  static auto h = [] {
    auto made = std::make_unique<host::Host>(*module);
    made->Initialize();
    made->SetValue("Param_AI_SignalType_0", 4);
    made->SetValue("Param_Relay_Source_1", 3);
    made->SetValue("Param_Calc_DecimalPoint_0", 2);
    made->SetValue("Param_Relay_Unit_Assignment_1", "m3/h");
    return made;
  }();
  return *h;
}

void ComputeChannelVariable(benchmark::State& state, std::string name) {
  auto& h = ChannelHost();
  for (auto _ : state) {
    hostmodel::Ptr<hostmodel::DDVariable> obj = std::make_shared<host::Variable>();
    benchmark::DoNotOptimize(h.dd().ComputeVarAttrs(h, h, name, obj));
  }
}
BENCHMARK_CAPTURE(ComputeChannelVariable, point, std::string("Param_Calc_LinY_17_1"));
BENCHMARK_CAPTURE(ComputeChannelVariable, relay_set_point, std::string("Param_Relay_SetPoint_1"));
BENCHMARK_CAPTURE(ComputeChannelVariable, signal_range, std::string("Param_AI_SignalRange_0"));

}  // namespace
