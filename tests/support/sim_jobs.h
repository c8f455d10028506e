#pragma once
// The module on a host, a simulated Quendal behind the host's command link
// (through `Wire`, the device itself or a double around it), the method
// runtime on the device's clock, and the jobs over them.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/sim_clock.h"
#include "device/sim_transport.h"
#include "host/command_link.h"
#include "host/jobs.h"
#include "tests/support/fixture.h"

namespace testing_support {

template <class Wire = device::SimTransport>
struct SimJobs {
  LoadedHost loaded_ = LoadHost();
  std::shared_ptr<device::SimulatedQuendal> sim_ = std::make_shared<device::SimulatedQuendal>();
  std::shared_ptr<Wire> wire_ = std::make_shared<Wire>(sim_);
  std::unique_ptr<host::MethodRuntime> runtime_;
  std::unique_ptr<host::DeviceJobs> jobs_;

  SimJobs() {
    loaded_->SetCommandLink(std::make_shared<host::HartCommandLink>(*loaded_.host, wire_));
    runtime_ = std::make_unique<host::MethodRuntime>(*loaded_.host);
    runtime_->SetClock(std::make_shared<cli::SimClock>(sim_));
    jobs_ = std::make_unique<host::DeviceJobs>(*loaded_.host, *runtime_);
  }
  ~SimJobs() {
    jobs_.reset();
    runtime_.reset();
  }
  host::Host& h() { return *loaded_.host; }
};

// The frames a table write of these points sends after the job's device
// check, counted by the wire (its Counted()).
template <class Wire>
int FramesOfTableWrite(int table, const std::vector<std::pair<double, double>>& points) {
  SimJobs<Wire> w;
  if (w.jobs_->Attach()) return 0;
  const int at_start = w.wire_->Counted();
  host::TableTransfer(*w.jobs_, table, true, points);
  return w.wire_->Counted() - at_start;
}

// A dataset uploaded from a factory device, with a few settings changed
// (a text that reads like a number among them).
inline std::string ChangedDataset() {
  SimJobs<> w;
  auto doc = host::UploadDataset(*w.jobs_);
  doc["values"]["Param_AI_Unit_0"] = "bar";
  doc["values"]["Param_AI_Damping_0"] = 4.5;
  doc["values"]["Param_DispContrast"] = 3;
  doc["values"]["Param_AI_Tag_0"] = "12E3";
  return doc.dump();
}

}  // namespace testing_support
