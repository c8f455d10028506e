// Datasets as they arrive from a disk, a colleague or a damaged transfer:
// any text is either taken whole into the host or refused with one sentence
// (JobFailure), never with a library's exception. A text the host takes is
// then downloaded into the simulated Quendal: the download either ends well
// or fails saying so, and a failure that says nothing was written leaves
// every setting of the device as it was.
#include <memory>

#include "cli/sim_clock.h"
#include "device/sim_transport.h"
#include "device/simulated_quendal.h"
#include "fuzz/fuzz_input.h"
#include "host/command_link.h"
#include "host/jobs.h"
#include "host/module_loader.h"

namespace {

host::LoadedModule& Module() {
  static std::unique_ptr<host::LoadedModule> module = host::LoadedModule::Load(QUENDAL_MODULE_PATH);
  return *module;
}

// The device's settings, without the values it changes by itself as time
// goes on (measured values, their minimum and maximum, operating hours).
std::map<std::string, hostmodel::Variant> Settings(const device::SimulatedQuendal& quendal) {
  auto all = quendal.Parameters();
  for (auto it = all.begin(); it != all.end();) {
    const auto& n = it->first;
    const bool live = n.rfind("Param_Act", 0) == 0 || n.rfind("Param_Min", 0) == 0 ||
                      n.rfind("Param_Max", 0) == 0 || n == "Param_Op_Hour";
    it = live ? all.erase(it) : std::next(it);
  }
  return all;
}

bool SaysNothingWasWritten(const std::string& text) {
  return text.find("nothing was written") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    host::Host offline(Module());
    offline.Initialize();
    try {
      host::LoadDataset(offline, text, "the dataset");
    } catch (const host::JobFailure&) {
      return 0;  // refused, in words
    }
  }

  auto quendal = std::make_shared<device::SimulatedQuendal>();
  host::Host h(Module());
  h.Initialize();
  h.SetCommandLink(std::make_shared<host::HartCommandLink>(h, std::make_shared<device::SimTransport>(quendal)));
  host::MethodRuntime runtime(h);
  runtime.SetClock(std::make_shared<cli::SimClock>(quendal));
  host::DeviceJobs jobs(h, runtime);
  const auto before = Settings(*quendal);
  try {
    host::DownloadDataset(jobs, text, "the dataset", {});
  } catch (const host::JobFailure& e) {
    if (SaysNothingWasWritten(e.what())) fuzz::Check(Settings(*quendal) == before);
  }
  return 0;
}
