// An upload of the device's configuration over the built-in link against the
// bare round trips of the same frames: every request the upload sent,
// encoded, answered by the same simulated device and the answer decoded,
// with nothing decided about them. Both are timed in the same run, one
// after the other in every repetition, in processor time; the counter
// x_bare is the ratio (goal at most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "bench/host_calls.h"
#include "bench/thread_clock.h"
#include "device/sim_transport.h"
#include "device/simulated_quendal.h"
#include "hart/frame.h"
#include "host/command_link.h"
#include "host/method_runtime.h"
#include "host/transfer.h"
#include "bench/recording_line.h"

namespace {

using Clock = bench::ThreadClock;

struct Session : bench::Loaded {
  std::shared_ptr<device::SimulatedQuendal> sim = std::make_shared<device::SimulatedQuendal>();
  std::shared_ptr<bench::RecordingLine> transport = std::make_shared<bench::RecordingLine>(sim);
  host::MethodRuntime runtime{*host};
  std::unique_ptr<host::DeviceJobs> jobs;
  std::vector<hart::Frame> frames;  // the requests of one upload

  Session() {
    host->SetCommandLink(std::make_shared<host::HartCommandLink>(*host, transport));
    jobs = std::make_unique<host::DeviceJobs>(*host, runtime);
    if (auto why = jobs->Attach()) throw std::runtime_error(*why);
    transport->recording = true;
    const auto report = jobs->Upload();
    transport->recording = false;
    if (report.refused() || report.failures() > 0) throw std::runtime_error("the upload failed");
    for (const auto& bytes : transport->requests) frames.push_back(*hart::DecodeFrame(bytes).frame);
  }
};

Session& Shared() {
  static Session session;
  return session;
}

// Each frame encoded, handled by the device and its reply decoded: a bare
// round trip in process. Kept out of line so that
// scripts/count-instructions.sh can count its instructions alone.
[[gnu::noinline]] void BareRoundTrips(const std::vector<hart::Frame>& requests, device::SimulatedQuendal& sim) {
  for (const auto& request : requests) {
    const auto reply = sim.Handle(hart::EncodeFrame(request));
    benchmark::DoNotOptimize(hart::DecodeFrame(reply));
  }
}

// One timed upload; kept out of line so that scripts/count-instructions.sh
// can count the instructions of the timed uploads alone, without the first
// one that computes what the link keeps.
[[gnu::noinline]] host::TransferReport TimedUpload(host::DeviceJobs& jobs) { return jobs.Upload(); }

void UploadAgainstBareFrames(benchmark::State& state) {
  auto& s = Shared();
  double upload = 0, bare = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(TimedUpload(*s.jobs));
    const auto t1 = Clock::now();
    BareRoundTrips(s.frames, *s.sim);
    const auto t2 = Clock::now();
    upload += std::chrono::duration<double, std::micro>(t1 - t0).count();
    bare += std::chrono::duration<double, std::micro>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["frames"] = static_cast<double>(s.frames.size());
  state.counters["upload_us"] = upload / n;
  state.counters["bare_us"] = bare / n;
  state.counters["x_bare"] = upload / bare;
}
BENCHMARK(UploadAgainstBareFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
