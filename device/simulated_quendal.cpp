/*
 * Runs the simulated device. Handle takes a raw request frame and drops it when the device is
 * restarting, when it cannot be decoded, or when it is not meant for this device. Otherwise Handle
 * counts it, applies any fault injected for that count, and lets Dispatch answer an identity
 * command or read or write a parameter. Writes pass through WriteParameter and Carry, which turn
 * writes to command parameters into memory resets, setup stores, resets or a hardware refresh. A
 * reset reports restart, which makes the device unreachable for kRestartTime and sets the
 * cold-start status once. Advance moves the virtual clock forward in measuring cycles of Process.
 * Every method here apart from construction and destruction locks the same mutex.
 */
#include "device/simulated_quendal.h"

#include <algorithm>
#include <stdexcept>

#include "device/quendal_state.h"
#include "hart/data.h"

namespace device {
namespace {

using hart::Bytes;
using hart::ByteSpan;

// Device status bits the device sets itself.
constexpr std::uint8_t kColdStart = 0x20;
constexpr std::uint8_t kMoreStatus = 0x10;
constexpr std::uint8_t kOutputFixed = 0x08;

// Advance steps the clock by at least this interval, so each Process::Cycle covers 250 ms or more.
constexpr std::chrono::milliseconds kCycle{250};

// The parameters whose writes are commands to the device.
enum class Action { None, ResetAI1, ResetAI2, ResetCV1, ResetCV2, Reset, StoreSetup, RefreshHardware };

// Two names lead to each memory reset: the _0/_1 channel name and a display name. Any other name
// is not a command.
Action ActionOf(const std::string& name) {
  static const std::pair<const char*, Action> kActions[] = {
      {"Param_AI_ResetMinMax_0", Action::ResetAI1},   {"Param_DAI1_ResetMinMax", Action::ResetAI1},
      {"Param_AI_ResetMinMax_1", Action::ResetAI2},   {"Param_DAI2_ResetMinMax", Action::ResetAI2},
      {"Param_Calc_ResetMinMax_0", Action::ResetCV1}, {"Param_DCalc1_ResetMinMax", Action::ResetCV1},
      {"Param_Calc_ResetMinMax_1", Action::ResetCV2}, {"Param_DCalc2_ResetMinMax", Action::ResetCV2},
      {"Param_Reset", Action::Reset},                 {"Param_Store_Reset", Action::StoreSetup},
      {"Param_Refresh_HW_Config", Action::RefreshHardware},
  };
  for (const auto& [n, a] : kActions) {
    if (name == n) return a;
  }
  return Action::None;
}

}  // namespace

// The saved user setup starts as the factory setup, so a user reset before any store restores the
// factory values. The process then starts at time 0 with its ten-minute history.
void SimulatedQuendal::State::FactoryStart() {
  user_setup = FactorySetup();
  process.Start(0);
}

// For command 11, the device answers only when the start of the data equals its tag as packed by
// PutPackedAscii. Data shorter than the packed tag never matches.
bool SimulatedQuendal::State::AddressedToMe(const hart::Frame& f) const {
  // Command 11 goes to the broadcast address; the tag decides who answers.
  if (f.command == 11 && f.address.unique && f.address.SameDevice(hart::Address::Unique(0, 0, 0))) {
    Bytes tag;
    hart::PutPackedAscii(identity.Get("tag").AsText(), 8, tag);
    return f.data.size() >= tag.size() && std::equal(tag.begin(), tag.end(), f.data.begin());
  }
  // A unique address has to match the identity's own unique address.
  if (f.address.unique) return f.address.SameDevice(identity.UniqueAddress());
  // A polling address reaches the device with command 0 only.
  return f.command == 0 && (f.address.bytes[0] & 0x3F) == identity.Integer("polling_address");
}

// Reading the status consumes the cold-start flag, so only the first reply after a restart carries
// it. The two other bits follow the current diagnostic text and Param_Diag_SimuAO1 on every reply.
std::uint8_t SimulatedQuendal::State::Status() {
  auto status = static_cast<std::uint8_t>(identity.Integer("device_status"));
  if (cold_start) status |= kColdStart;
  cold_start = false;
  if (params.Integer("Param_Curr_FC_Diag_Text") != 0) status |= kMoreStatus;
  if (params.Integer("Param_Diag_SimuAO1") != 0) status |= kOutputFixed;
  return status;
}

// The reply reuses the request's address with the burst-mode bit cleared, takes its preambles from
// the identity and its status from Status. Each reply built here therefore clears cold_start.
Bytes SimulatedQuendal::State::Answer(const hart::Frame& request, std::uint8_t code, ByteSpan payload) {
  hart::Address back = request.address;
  back.bytes[0] &= static_cast<std::uint8_t>(~hart::kBurstMode);
  const auto preambles = static_cast<std::uint8_t>(identity.Integer("response_preambles"));
  return hart::EncodeFrame(hart::Reply(back, request.command, code, Status(), payload, preambles));
}

// The first two data bytes select the parameter row, and the reply echoes them ahead of the
// encoded value. Too few bytes, an unknown index or a value that cannot be encoded each give an
// error code with no data.
Bytes SimulatedQuendal::State::ReadParameter(const hart::Frame& request) {
  if (request.data.size() < 2) return Answer(request, kTooFewDataBytes, {});
  const auto index = static_cast<std::uint16_t>(hart::GetUnsigned(ByteSpan(request.data).first(2)));
  const ParameterRow* row = params.table().AtIndex(index);
  if (row == nullptr) return Answer(request, kInvalidSelection, {});
  Bytes p(request.data.begin(), request.data.begin() + 2);
  if (hart::EncodeValue(row->type, params.Value(*row), p)) return Answer(request, kDeviceSpecificError, {});
  return Answer(request, 0, p);
}

// Every check comes before any change: index length, row existence, enough bytes for the row's
// wire size, write access, then the value check. Only after all of them is the value stored, the
// configuration change counted and a command parameter carried out. Bytes after the value are
// ignored and not echoed.
Bytes SimulatedQuendal::State::WriteParameter(const hart::Frame& request, bool& restart) {
  if (request.data.size() < 2) return Answer(request, kTooFewDataBytes, {});
  const auto index = static_cast<std::uint16_t>(hart::GetUnsigned(ByteSpan(request.data).first(2)));
  const ParameterRow* row = params.table().AtIndex(index);
  if (row == nullptr) return Answer(request, kInvalidSelection, {});
  const std::size_t size = hart::WireSize(row->type);
  if (request.data.size() < 2 + size) return Answer(request, kTooFewDataBytes, {});
  // A refused write leaves everything as it was.
  if (auto code = params.WriteAccess(*row)) return Answer(request, code, {});
  const ByteSpan field = ByteSpan(request.data).subspan(2, size);
  const Variant value = hart::DecodeValue(row->type, field);
  if (auto code = params.CheckValue(*row, value)) return Answer(request, code, {});
  params.Put(row->name, value);
  identity.CountConfigurationChange();
  restart = Carry(row->name, value);
  // The reply echoes the index and the value as the device took it.
  return Answer(request, 0, ByteSpan(request.data).first(2 + size));
}

// Carries out a command parameter; true when the device restarts.
bool SimulatedQuendal::State::Carry(const std::string& name, const Variant& value) {
  const Action action = ActionOf(name);
  if (action == Action::None) return false;
  // The value is read before the parameter is put back to 0, so the job runs on the value that was
  // written.
  const std::int64_t v = value.AsInt();
  // A command parameter reads "No" again once the device has done the job.
  params.Put(name, Variant(std::int64_t{0}));
  switch (action) {
    case Action::ResetAI1: if (v == 1) process.ResetMemory(Memory::AI1); return false;
    case Action::ResetAI2: if (v == 1) process.ResetMemory(Memory::AI2); return false;
    case Action::ResetCV1: if (v == 1) process.ResetMemory(Memory::CV1); return false;
    case Action::ResetCV2: if (v == 1) process.ResetMemory(Memory::CV2); return false;
    case Action::StoreSetup:
      if (v == 1) user_setup = CurrentSetup();
      return false;
    // Value 1 loads the factory setup and 2 loads the saved user setup. Only these two report a
    // restart; any other value just clears the parameter.
    case Action::Reset:
      if (v == 1) LoadSetup(FactorySetup());
      if (v == 2) LoadSetup(user_setup);
      return v == 1 || v == 2;
    case Action::RefreshHardware: {
      if (v != 1) return false;
      const Variant hw = identity.Get("installed_hardware");
      PutTyped("Param_HW_Options", hw);
      // The configured options follow the fitted hardware where they can name it.
      const std::int64_t spec = hw.AsInt();
      // installed_hardware always goes into Param_HW_Options, but into the two configured options
      // only for these values. For any other value those two keep what they held.
      if (spec == 0 || spec == 1 || spec == 4 || spec == 5) {
        PutTyped("Param_FC_HW_Options", hw);
        PutTyped("Param_FC_HW_Options2", hw);
      }
      return false;
    }
    case Action::None: break;
  }
  return false;
}

// Coerce turns the value into the parameter's type. When it throws invalid_argument, the coerced
// empty Variant is stored instead.
void SimulatedQuendal::State::PutTyped(const std::string& name, const Variant& value) {
  try {
    params.Put(name, params.Coerce(name, value));
  } catch (const std::invalid_argument&) {
    params.Put(name, params.Coerce(name, Variant()));
  }
}

// Entries are put as they stand, with no Coerce and no value check. Names missing from the setup
// keep their present values.
void SimulatedQuendal::State::LoadSetup(const Setup& setup) {
  for (const auto& [name, value] : setup) params.Put(name, value);
}

// Takes only rows not marked kept_on_reset, with their factory values from the table. CurrentSetup
// takes the same rows with their present values, so a store and a later user reset cover the same
// parameters.
Setup SimulatedQuendal::State::FactorySetup() const {
  Setup out;
  for (const auto& row : params.table().parameters()) {
    if (!row.kept_on_reset) out[row.name] = row.factory;
  }
  return out;
}

Setup SimulatedQuendal::State::CurrentSetup() const {
  Setup out;
  for (const auto& row : params.table().parameters()) {
    if (!row.kept_on_reset) out[row.name] = params.Value(row.name);
  }
  return out;
}

// The identity's response_code, when nonzero, forces that code with no data for commands 0, 11 and
// 13. Otherwise 13 sends the tag, descriptor and date, and 0 and 11 send the unique identifier.
Bytes SimulatedQuendal::State::Dispatch(const hart::Frame& request, bool& restart) {
  switch (request.command) {
    case 0:
    case 11:
    case 13: {
      const auto code = static_cast<std::uint8_t>(identity.Integer("response_code"));
      if (code != 0) return Answer(request, code, {});
      return Answer(request, 0, request.command == 13 ? identity.TagDescriptorDate() : identity.UniqueIdentifier());
    }
    case 170: return ReadParameter(request);
    case 171: return WriteParameter(request, restart);
    default: return Answer(request, kNotImplemented, {});
  }
}

// The device is in its factory state, measuring from time 0, as soon as construction finishes.
SimulatedQuendal::SimulatedQuendal() : s_(std::make_unique<State>()) { s_->FactoryStart(); }

SimulatedQuendal::~SimulatedQuendal() = default;

// A parameter wins over an identity value of the same name. Parameter values are coerced to their
// type, while identity values are set as given.
void SimulatedQuendal::Set(const std::string& name, const Variant& value) {
  std::lock_guard lock(mutex_);
  if (s_->params.Find(name)) {
    s_->params.Put(name, s_->params.Coerce(name, value));
  } else if (s_->identity.Has(name)) {
    s_->identity.Set(name, value);
  } else {
    throw std::invalid_argument("the device has no parameter or identity value " + name);
  }
}

Variant SimulatedQuendal::Get(const std::string& name) const {
  std::lock_guard lock(mutex_);
  if (s_->params.Find(name)) return s_->params.Value(name);
  if (s_->identity.Has(name)) return s_->identity.Get(name);
  throw std::invalid_argument("the device has no parameter or identity value " + name);
}

std::map<std::string, Variant> SimulatedQuendal::Parameters() const {
  std::lock_guard lock(mutex_);
  return s_->params.All();
}

std::vector<std::uint8_t> SimulatedQuendal::Handle(std::span<const std::uint8_t> request_frame) {
  std::lock_guard lock(mutex_);
  State& s = *s_;
  // While restarting, the device neither answers nor counts a frame.
  if (!s.Reachable()) return {};
  const auto decoded = hart::DecodeFrame(request_frame, {2});
  if (!decoded.frame) return {};  // nothing the device could take for a frame
  const hart::Frame& request = *decoded.frame;
  // Frames that are not requests, or that are meant for another device, are dropped without
  // counting. Fault numbers therefore count only frames meant for this device.
  if (request.type != hart::FrameType::MasterToSlave || !s.AddressedToMe(request)) return {};
  // handled counts from 1. A fault injected for this number is used once and then removed.
  const std::size_t number = ++s.handled;
  std::optional<Fault> fault;
  if (auto it = s.faults.find(number); it != s.faults.end()) {
    fault = it->second;
    s.faults.erase(it);
  }
  // The frame has been counted even though no reply is sent.
  if (fault && fault->kind == FaultKind::NoAnswer) return {};
  Bytes reply;
  bool restart = false;
  if (!decoded.ok()) {
    // Damaged on the way in: the device says so instead of acting on it;
    // the second status byte carries nothing with a communication error.
    reply = hart::EncodeFrame(hart::Reply(request.address, request.command,
                                          hart::kCommError | hart::kLongitudinalParityError, 0, {},
                                          static_cast<std::uint8_t>(s.identity.Integer("response_preambles"))));
  } else if (fault && fault->kind == FaultKind::ResponseCode) {
    // The injected code is sent with no data and Dispatch is skipped, so a write under this fault
    // changes nothing.
    reply = s.Answer(request, static_cast<std::uint8_t>(fault->response_code), {});
  } else {
    reply = s.Dispatch(request, restart);
  }
  // Applied to the finished reply after every other choice, so it changes only the last byte.
  if (fault && fault->kind == FaultKind::BadCheckByte) reply.back() ^= 0x5A;
  // The restart begins after the reply is built, so the write that caused it is still answered.
  // Later frames find the device unreachable until down_until.
  if (restart) {
    s.down_until = s.now + kRestartTime;
    s.cold_start = true;
  }
  return reply;
}

// nth counts from the next counted frame: with 3 handled, nth 1 hits frame 4. A second fault for
// the same number replaces the first.
void SimulatedQuendal::InjectFault(int nth, Fault fault) {
  std::lock_guard lock(mutex_);
  if (nth < 1) throw std::invalid_argument("a fault needs a command number from 1");
  s_->faults[s_->handled + static_cast<std::size_t>(nth)] = fault;
}

void SimulatedQuendal::ClearFaults() {
  std::lock_guard lock(mutex_);
  s_->faults.clear();
}

std::size_t SimulatedQuendal::CommandsHandled() const {
  std::lock_guard lock(mutex_);
  return s_->handled;
}

// step is at least kCycle and at least one 4000th of the interval. For example, 10 s runs 40
// cycles of 250 ms and one hour runs 4000 cycles of 900 ms. The last step can be shorter: 600 ms
// runs 250, 250 and 100. Each cycle receives the time at the end of its step, in seconds.
void SimulatedQuendal::Advance(std::chrono::milliseconds elapsed) {
  std::lock_guard lock(mutex_);
  if (elapsed.count() <= 0) return;
  const auto step = std::max(kCycle, elapsed / 4000);
  auto left = elapsed;
  while (left.count() > 0) {
    const auto dt = std::min(step, left);
    s_->now += dt;
    left -= dt;
    s_->process.Cycle(static_cast<double>(s_->now.count()) / 1000.0, static_cast<double>(dt.count()) / 1000.0);
  }
}

std::chrono::milliseconds SimulatedQuendal::Now() const {
  std::lock_guard lock(mutex_);
  return s_->now;
}

bool SimulatedQuendal::Reachable() const {
  std::lock_guard lock(mutex_);
  return s_->Reachable();
}

}  // namespace device
