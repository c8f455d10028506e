#pragma once
// The simulated Quendal on the host's side of the line: frames go straight
// to the device object.
#include <memory>

#include "device/simulated_quendal.h"
#include "hart/transport.h"

namespace device {

class SimTransport final : public hart::Transport {
 public:
  explicit SimTransport(std::shared_ptr<SimulatedQuendal> device) : device_(std::move(device)) {}
  hart::Bytes Exchange(hart::ByteSpan request) override { return device_->Handle(request); }
  std::string Describe() const override { return "the simulated Quendal"; }

 private:
  std::shared_ptr<SimulatedQuendal> device_;
};

}  // namespace device
