#pragma once
// The simulated device's clock as the host's clock: a method's delay moves
// the device's time on, so its live values move and a restart runs out.
#include <chrono>
#include <cmath>
#include <memory>

#include "device/simulated_quendal.h"
#include "host/clock.h"

namespace cli {

class SimClock final : public host::Clock {
 public:
  explicit SimClock(std::shared_ptr<device::SimulatedQuendal> device) : device_(std::move(device)) {}
  double Now() const override { return static_cast<double>(device_->Now().count()) / 1000.0; }
  void Wait(double seconds) override {
    if (seconds > 0) device_->Advance(std::chrono::milliseconds(std::llround(seconds * 1000.0)));
  }

 private:
  std::shared_ptr<device::SimulatedQuendal> device_;
};

}  // namespace cli
