// What the host adds over the raw link: one parameter read (command 170) as
// bare frames exchanged with the simulated device, and the same read through
// the host's command link (command layout from the module, request encoded
// from the variables' types, reply checked and stored). A whole upload
// against its bare frames is in upload_bench.cpp.
#include <benchmark/benchmark.h>

#include "bench/host_calls.h"
#include "device/sim_transport.h"
#include "device/simulated_quendal.h"
#include "hart/frame.h"
#include "host/command_link.h"

namespace {

struct Line : bench::Loaded {
  std::shared_ptr<device::SimulatedQuendal> sim = std::make_shared<device::SimulatedQuendal>();
  std::shared_ptr<host::HartCommandLink> link =
      std::make_shared<host::HartCommandLink>(*host, std::make_shared<device::SimTransport>(sim));
  hart::Address address;

  Line() {
    host::HostValues values(*host);
    link->Send(0, values);  // learns the unique address
    address = *link->unique_address();
  }
};

Line& Shared() {
  static Line line;
  return line;
}

constexpr std::uint16_t kActAI1 = 0x7140;

void RawFrames(benchmark::State& state) {
  auto& line = Shared();
  for (auto _ : state) {
    const auto request = hart::EncodeFrame(
        hart::Request(line.address, 170, {static_cast<std::uint8_t>(kActAI1 >> 8), kActAI1 & 0xFF}));
    const auto reply = line.sim->Handle(request);
    benchmark::DoNotOptimize(hart::DecodeFrame(reply));
  }
}
BENCHMARK(RawFrames)->Unit(benchmark::kMicrosecond);

void ThroughTheHost(benchmark::State& state) {
  auto& line = Shared();
  host::HostValues values(*line.host);
  for (auto _ : state) {
    line.host->SetValue("variable_array_index", hostmodel::Variant(std::int64_t{kActAI1}));
    benchmark::DoNotOptimize(line.link->Send(170, values));
  }
}
BENCHMARK(ThroughTheHost)->Unit(benchmark::kMicrosecond);


}  // namespace
