#pragma once
// Inside the simulated Quendal (only its own sources include this): the
// parameter memory, the measurement, the identity, the saved user setup and
// the clock, and how a request becomes a reply.
#include <chrono>
#include <map>
#include <string>

#include "device/identity.h"
#include "device/parameters.h"
#include "device/process.h"
#include "device/simulated_quendal.h"

namespace device {

using Setup = std::map<std::string, Variant>;

struct SimulatedQuendal::State {
  State() : process(params) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  ParameterStore params;
  Process process;
  Identity identity;
  Setup user_setup;  // what "store user setup" kept
  std::chrono::milliseconds now{0};
  std::chrono::milliseconds down_until{0};
  bool cold_start = false;
  std::size_t handled = 0;
  std::map<std::size_t, Fault> faults;

  // A device as it leaves the factory, measuring from time 0.
  void FactoryStart();

  bool Reachable() const { return now >= down_until; }
  bool AddressedToMe(const hart::Frame& f) const;
  std::uint8_t Status();
  hart::Bytes Answer(const hart::Frame& request, std::uint8_t code, hart::ByteSpan payload);
  hart::Bytes Dispatch(const hart::Frame& request, bool& restart);
  hart::Bytes ReadParameter(const hart::Frame& request);
  hart::Bytes WriteParameter(const hart::Frame& request, bool& restart);
  bool Carry(const std::string& name, const Variant& value);
  void LoadSetup(const Setup& setup);
  Setup FactorySetup() const;
  Setup CurrentSetup() const;
  void PutTyped(const std::string& name, const Variant& value);
};

}  // namespace device
