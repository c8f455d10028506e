#pragma once
// The host connected to a fresh simulated Quendal, as the device jobs see it:
// the module (loaded once per run), the command link over the simulated
// transport, the method runtime on the device's clock, and the jobs.
#include <map>
#include <memory>
#include <string>

#include "cli/sim_clock.h"
#include "device/sim_transport.h"
#include "device/simulated_quendal.h"
#include "host/command_link.h"
#include "host/jobs.h"
#include "host/module_loader.h"

namespace fuzz {

inline host::LoadedModule& Module() {
  static std::unique_ptr<host::LoadedModule> module = host::LoadedModule::Load(QUENDAL_MODULE_PATH);
  return *module;
}

struct SimulatedLine {
  std::shared_ptr<device::SimulatedQuendal> quendal = std::make_shared<device::SimulatedQuendal>();
  std::shared_ptr<cli::SimClock> clock = std::make_shared<cli::SimClock>(quendal);
  host::Host host{Module()};
  std::unique_ptr<host::MethodRuntime> runtime;
  std::unique_ptr<host::DeviceJobs> jobs;

  // Offline (no device connected) when not `connected`.
  explicit SimulatedLine(bool connected = true) {
    host.Initialize();
    if (connected) {
      host.SetCommandLink(
          std::make_shared<host::HartCommandLink>(host, std::make_shared<device::SimTransport>(quendal)));
    }
    runtime = std::make_unique<host::MethodRuntime>(host);
    runtime->SetClock(clock);
    jobs = std::make_unique<host::DeviceJobs>(host, *runtime);
  }
};

// The device's settings, without the values it changes by itself as time
// goes on (measured values, their minimum and maximum, operating hours).
inline std::map<std::string, hostmodel::Variant> Settings(const device::SimulatedQuendal& quendal) {
  auto all = quendal.Parameters();
  for (auto it = all.begin(); it != all.end();) {
    const auto& n = it->first;
    const bool live = n.rfind("Param_Act", 0) == 0 || n.rfind("Param_Min", 0) == 0 ||
                      n.rfind("Param_Max", 0) == 0 || n == "Param_Op_Hour";
    it = live ? all.erase(it) : std::next(it);
  }
  return all;
}

}  // namespace fuzz
