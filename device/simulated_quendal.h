#pragma once
// A simulated Quendal process display on a HART line: it answers commands
// 0, 13, 170 and 171 with token-passing frames, keeps one value for every
// parameter of its firmware's own table (device/parameter_table.json),
// checks writes as the firmware does (read-only and measured values, limits,
// enumerations, overfill protection, service code), carries out its command
// parameters (min/max resets, factory and user reset, hardware refresh) and
// measures on a virtual clock that only moves when it is advanced. Its whole
// state can be kept in a text and taken up again.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "hostmodel/variant.h"

namespace device {

enum class FaultKind {
  NoAnswer,      // the device stays silent
  BadCheckByte,  // the reply's check byte is damaged
  ResponseCode,  // the device answers with this response code and no data
};

struct Fault {
  FaultKind kind = FaultKind::NoAnswer;
  int response_code = 0;
};

class SimulatedQuendal {
 public:
  // A device as it leaves the factory, its clock at 0.
  SimulatedQuendal();
  ~SimulatedQuendal();
  SimulatedQuendal(const SimulatedQuendal&) = delete;
  SimulatedQuendal& operator=(const SimulatedQuendal&) = delete;

  // A parameter by variable name, or an identity value of commands 0 and 13
  // (manufacturer_id, device_type, request_preambles, universal_revision,
  // transmitter_revision, software_revision, hardware_revision,
  // physical_signaling_code, device_flags, device_id, tag, descriptor,
  // date; from HART 6 also expanded_device_type, response_preambles,
  // device_variables, configuration_change_counter, extended_device_status;
  // from HART 7 private_label and device_profile), polling_address,
  // device_status (status bits reported in every reply), response_code (the
  // code commands 0 and 13 answer with), or installed_hardware (the
  // hardware options a refresh finds). universal_revision chooses the
  // layout of command 0's reply (5: 12 bytes, 6: 17, 7: 22); manufacturer_id
  // is the 16-bit code of HART 7, of which HART 5 sends the low byte. Values
  // take the parameter's type; throws std::invalid_argument for an unknown
  // name or a value the type cannot hold. No response-code checks apply.
  void Set(const std::string& name, const hostmodel::Variant& value);
  hostmodel::Variant Get(const std::string& name) const;
  // Every parameter by variable name.
  std::map<std::string, hostmodel::Variant> Parameters() const;

  // The device's whole state (parameters, identity, saved user setup,
  // clock, a restart under way) as a JSON text, and taken up again from
  // one. LoadState takes all or nothing: a text that is not such a state,
  // of another version or with a value the device cannot hold throws
  // std::invalid_argument naming what is wrong, and the device stays as it
  // was. Faults injected and the command count are not part of the state.
  std::string SaveState() const;
  void LoadState(const std::string& text);

  // One request frame in, the reply frame out; empty: no answer.
  std::vector<std::uint8_t> Handle(std::span<const std::uint8_t> request_frame);

  // Makes the nth command from now (1: the next one the device takes) fail.
  void InjectFault(int nth, Fault fault);
  void ClearFaults();
  // Commands the device has taken (frames addressed to it, damaged or not).
  std::size_t CommandsHandled() const;

  // The virtual clock: live values, min/max memories and operating hours
  // follow it; a restart keeps the device silent for a moment of it.
  void Advance(std::chrono::milliseconds elapsed);
  std::chrono::milliseconds Now() const;
  // False while the device restarts after a reset.
  bool Reachable() const;
  static constexpr std::chrono::milliseconds kRestartTime{1500};

 private:
  struct State;
  mutable std::mutex mutex_;
  std::unique_ptr<State> s_;
};

}  // namespace device
