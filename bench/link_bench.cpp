// What the host adds over the raw link: one parameter read (command 170) as
// bare frames exchanged with the simulated device, and the same read through
// the host's command link (command layout from the module, request encoded
// from the variables' types, reply checked and stored). And a whole upload
// job, as `ddhost upload` runs it up to the dataset it writes, against the
// bare round trips of the same frames (encoded, handled by the same
// simulated device, decoded): the work an upload cannot avoid.
#include <benchmark/benchmark.h>

#include "device/sim_transport.h"
#include "device/simulated_quendal.h"
#include "hart/frame.h"
#include "cli/sim_clock.h"
#include "host/command_link.h"
#include "host/jobs.h"
#include "bench/recording_line.h"

namespace {

struct Line {
  std::unique_ptr<host::LoadedModule> module = host::LoadedModule::Load(QUENDAL_MODULE_PATH);
  std::unique_ptr<host::Host> host = [this] {
    auto h = std::make_unique<host::Host>(*module);
    h->Initialize();
    return h;
  }();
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


// The host, its command link, method runtime and jobs over the simulated device.
struct Uploads {
  std::unique_ptr<host::LoadedModule> module = host::LoadedModule::Load(QUENDAL_MODULE_PATH);
  std::unique_ptr<host::Host> host = [this] {
    auto h = std::make_unique<host::Host>(*module);
    h->Initialize();
    return h;
  }();
  std::shared_ptr<device::SimulatedQuendal> sim = std::make_shared<device::SimulatedQuendal>();
  std::shared_ptr<bench::RecordingLine> line = std::make_shared<bench::RecordingLine>(sim);
  std::unique_ptr<host::MethodRuntime> runtime;
  std::unique_ptr<host::DeviceJobs> jobs;

  Uploads() {
    host->SetCommandLink(std::make_shared<host::HartCommandLink>(*host, line));
    runtime = std::make_unique<host::MethodRuntime>(*host);
    runtime->SetClock(std::make_shared<cli::SimClock>(sim));
    jobs = std::make_unique<host::DeviceJobs>(*host, *runtime);
  }
  ~Uploads() {
    jobs.reset();
    runtime.reset();
  }
};

Uploads& SharedUploads() {
  static Uploads uploads;
  return uploads;
}

void UploadThroughTheHost(benchmark::State& state) {
  auto& u = SharedUploads();
  u.line->requests.clear();
  u.line->recording = true;
  benchmark::DoNotOptimize(host::UploadDataset(*u.jobs));
  u.line->recording = false;
  const auto frames = u.line->requests.size();
  for (auto _ : state) benchmark::DoNotOptimize(host::UploadDataset(*u.jobs));
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(UploadThroughTheHost)->Unit(benchmark::kMicrosecond);

// Each frame encoded, handled by the device and its reply decoded: a bare
// round trip in process. Kept out of line so that
// scripts/count-instructions.sh can count its instructions alone.
[[gnu::noinline]] void BareRoundTrips(const std::vector<hart::Frame>& requests, device::SimulatedQuendal& sim) {
  for (const auto& request : requests) {
    const auto reply = sim.Handle(hart::EncodeFrame(request));
    benchmark::DoNotOptimize(hart::DecodeFrame(reply));
  }
}

void UploadBareFrames(benchmark::State& state) {
  auto& u = SharedUploads();
  u.line->requests.clear();
  u.line->recording = true;
  host::UploadDataset(*u.jobs);
  u.line->recording = false;
  // The frames as a master holds them before encoding.
  std::vector<hart::Frame> requests;
  for (const auto& bytes : u.line->requests) requests.push_back(*hart::DecodeFrame(bytes).frame);
  for (auto _ : state) BareRoundTrips(requests, *u.sim);
  state.counters["frames"] = static_cast<double>(requests.size());
}
BENCHMARK(UploadBareFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
