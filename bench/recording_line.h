#pragma once
// The simulated device's line, keeping every request that goes over it
// while told to: the benchmarks replay them bare against the same device.
#include <memory>
#include <string>
#include <vector>

#include "device/simulated_quendal.h"
#include "hart/transport.h"

namespace bench {

class RecordingLine final : public hart::Transport {
 public:
  explicit RecordingLine(std::shared_ptr<device::SimulatedQuendal> device) : device_(std::move(device)) {}
  hart::Bytes Exchange(hart::ByteSpan request) override {
    if (recording) requests.emplace_back(request.begin(), request.end());
    return device_->Handle(request);
  }
  std::string Describe() const override { return "the simulated Quendal"; }
  bool recording = false;
  std::vector<hart::Bytes> requests;

 private:
  std::shared_ptr<device::SimulatedQuendal> device_;
};

}  // namespace bench
