#include "device/simulated_quendal.h"

#include <algorithm>
#include <stdexcept>

#include "device/parameters.h"
#include "device/process.h"
#include "device/setup.h"
#include "hart/data.h"

namespace device {
namespace {

using hart::Bytes;
using hart::ByteSpan;

// Device status bits the device sets itself.
constexpr std::uint8_t kColdStart = 0x20;
constexpr std::uint8_t kMoreStatus = 0x10;
constexpr std::uint8_t kOutputFixed = 0x08;

constexpr std::uint8_t kReplyPreambles = 5;
constexpr std::chrono::milliseconds kCycle{250};

struct IdentityType {
  const char* name;
  hart::FieldType type;
  std::int64_t max;  // 0: whatever the type holds
};

constexpr IdentityType kIdentity[] = {
    {"manufacturer_id", {hart::kUnsigned, 1}, 0},
    {"device_type", {hart::kUnsigned, 1}, 0},
    {"request_preambles", {hart::kUnsigned, 1}, 0},
    {"universal_revision", {hart::kUnsigned, 1}, 0},
    {"transmitter_revision", {hart::kUnsigned, 1}, 0},
    {"software_revision", {hart::kUnsigned, 1}, 0},
    {"hardware_revision", {hart::kUnsigned, 1}, 31},
    {"physical_signaling_code", {hart::kUnsigned, 1}, 7},
    {"device_flags", {hart::kUnsigned, 1}, 0},
    {"device_id", {hart::kUnsigned, 3}, 0},
    {"tag", {hart::kPackedAscii, 8}, 0},
    {"descriptor", {hart::kPackedAscii, 16}, 0},
    {"date", {hart::kDate, 3}, 0},
    {"polling_address", {hart::kUnsigned, 1}, 63},
    {"device_status", {hart::kUnsigned, 1}, 0},
    {"response_code", {hart::kUnsigned, 1}, 0},
    {"installed_hardware", {hart::kUnsigned, 4}, 0},
};

const IdentityType* FindIdentity(const std::string& name) {
  for (const auto& i : kIdentity) {
    if (name == i.name) return &i;
  }
  return nullptr;
}

Variant CoerceIdentity(const IdentityType& id, const Variant& value) {
  Bytes bytes;
  if (auto why = hart::EncodeValue(id.type, value, bytes)) {
    throw std::invalid_argument(std::string(id.name) + ": " + *why);
  }
  Variant typed = hart::DecodeValue(id.type, bytes);
  if (id.max != 0 && typed.AsInt() > id.max) {
    throw std::invalid_argument(std::string(id.name) + ": " + value.AsText() + " is above " +
                                std::to_string(id.max));
  }
  return typed;
}

// The parameters whose writes are commands to the device.
enum class Action { None, ResetAI1, ResetAI2, ResetCV1, ResetCV2, Reset, StoreSetup, RefreshHardware };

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

struct SimulatedQuendal::State {
  explicit State(host::LoadedModule& module) : params(module), process(params) {}

  ParameterStore params;
  Process process;
  std::map<std::string, Variant> identity;
  std::vector<Assignment> factory;  // setup parameters, typed
  std::vector<Assignment> user_setup;
  std::chrono::milliseconds now{0};
  std::chrono::milliseconds down_until{0};
  bool cold_start = false;
  std::size_t handled = 0;
  std::map<std::size_t, Fault> faults;

  bool Reachable() const { return now >= down_until; }
  hart::Address UniqueAddress() const;
  bool AddressedToMe(const hart::Frame& f) const;
  std::uint8_t Status();
  Bytes Answer(const hart::Frame& request, std::uint8_t code, ByteSpan payload);
  Bytes Dispatch(const hart::Frame& request, bool& restart);
  Bytes Identify(const hart::Frame& request);
  Bytes TagDescriptorDate(const hart::Frame& request);
  Bytes ReadParameter(const hart::Frame& request);
  Bytes WriteParameter(const hart::Frame& request, bool& restart);
  bool Carry(const std::string& name, const Variant& value);
  void LoadSetup(const std::vector<Assignment>& setup);
  std::vector<Assignment> CurrentSetup() const;
  void PutTyped(const std::string& name, const Variant& value);
};

hart::Address SimulatedQuendal::State::UniqueAddress() const {
  return hart::Address::Unique(static_cast<std::uint8_t>(identity.at("manufacturer_id").AsInt()),
                               static_cast<std::uint8_t>(identity.at("device_type").AsInt()),
                               static_cast<std::uint32_t>(identity.at("device_id").AsInt()));
}

bool SimulatedQuendal::State::AddressedToMe(const hart::Frame& f) const {
  if (f.address.unique) return f.address.SameDevice(UniqueAddress());
  // A polling address reaches the device with command 0 only.
  return f.command == 0 && (f.address.bytes[0] & 0x3F) == identity.at("polling_address").AsInt();
}

std::uint8_t SimulatedQuendal::State::Status() {
  auto status = static_cast<std::uint8_t>(identity.at("device_status").AsInt());
  if (cold_start) status |= kColdStart;
  cold_start = false;
  if (params.Integer("Param_Curr_FC_Diag_Text") != 0) status |= kMoreStatus;
  if (params.Integer("Param_Diag_SimuAO1") != 0) status |= kOutputFixed;
  return status;
}

Bytes SimulatedQuendal::State::Answer(const hart::Frame& request, std::uint8_t code, ByteSpan payload) {
  hart::Address back = request.address;
  back.bytes[0] &= static_cast<std::uint8_t>(~hart::kBurstMode);
  return hart::EncodeFrame(hart::Reply(back, request.command, code, Status(), payload, kReplyPreambles));
}

Bytes SimulatedQuendal::State::Identify(const hart::Frame& request) {
  Bytes p;
  auto u8 = [&](const char* name) { p.push_back(static_cast<std::uint8_t>(identity.at(name).AsInt())); };
  p.push_back(254);
  u8("manufacturer_id");
  u8("device_type");
  u8("request_preambles");
  u8("universal_revision");
  u8("transmitter_revision");
  u8("software_revision");
  p.push_back(static_cast<std::uint8_t>((identity.at("hardware_revision").AsInt() << 3) |
                                        (identity.at("physical_signaling_code").AsInt() & 0x07)));
  u8("device_flags");
  hart::PutUnsigned(static_cast<std::uint64_t>(identity.at("device_id").AsInt()), 3, p);
  return Answer(request, 0, p);
}

Bytes SimulatedQuendal::State::TagDescriptorDate(const hart::Frame& request) {
  Bytes p;
  hart::PutPackedAscii(identity.at("tag").AsText(), 8, p);
  hart::PutPackedAscii(identity.at("descriptor").AsText(), 16, p);
  hart::PutDate(identity.at("date").AsText(), p);
  return Answer(request, 0, p);
}

Bytes SimulatedQuendal::State::ReadParameter(const hart::Frame& request) {
  if (request.data.size() < 2) return Answer(request, kTooFewDataBytes, {});
  const auto index = static_cast<std::uint16_t>(hart::GetUnsigned(ByteSpan(request.data).first(2)));
  const std::string name = ParameterStore::NameOf(index);
  if (name.empty()) return Answer(request, kInvalidSelection, {});
  const auto type = params.Type(name);
  Bytes p(request.data.begin(), request.data.begin() + 2);
  if (!type || hart::EncodeValue(*type, params.Value(name), p)) return Answer(request, kDeviceSpecificError, {});
  return Answer(request, 0, p);
}

Bytes SimulatedQuendal::State::WriteParameter(const hart::Frame& request, bool& restart) {
  if (request.data.size() < 2) return Answer(request, kTooFewDataBytes, {});
  const auto index = static_cast<std::uint16_t>(hart::GetUnsigned(ByteSpan(request.data).first(2)));
  const std::string name = ParameterStore::NameOf(index);
  if (name.empty()) return Answer(request, kInvalidSelection, {});
  const auto type = params.Type(name);
  if (!type) return Answer(request, kDeviceSpecificError, {});
  const std::size_t size = hart::WireSize(*type);
  if (request.data.size() < 2 + size) return Answer(request, kTooFewDataBytes, {});
  if (auto code = params.WriteAccess(name)) return Answer(request, code, {});
  const ByteSpan field = ByteSpan(request.data).subspan(2, size);
  const Variant value = hart::DecodeValue(*type, field);
  if (auto code = params.CheckValue(name, value)) return Answer(request, code, {});
  params.Put(name, value);
  restart = Carry(name, value);
  // The reply echoes the index and the value as the device took it.
  return Answer(request, 0, ByteSpan(request.data).first(2 + size));
}

// Carries out a command parameter; true when the device restarts.
bool SimulatedQuendal::State::Carry(const std::string& name, const Variant& value) {
  const Action action = ActionOf(name);
  if (action == Action::None) return false;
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
    case Action::Reset:
      if (v == 1) LoadSetup(factory);
      if (v == 2) LoadSetup(user_setup);
      return v == 1 || v == 2;
    case Action::RefreshHardware: {
      if (v != 1) return false;
      const Variant hw = identity.at("installed_hardware");
      PutTyped("Param_HW_Options", hw);
      // The configured options follow the fitted hardware where they can name it.
      const std::int64_t spec = hw.AsInt();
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

void SimulatedQuendal::State::PutTyped(const std::string& name, const Variant& value) {
  try {
    params.Put(name, params.Coerce(name, value));
  } catch (const std::invalid_argument&) {
    params.Put(name, params.Coerce(name, Variant()));
  }
}

void SimulatedQuendal::State::LoadSetup(const std::vector<Assignment>& setup) {
  for (const auto& [name, value] : setup) params.Put(name, value);
}

std::vector<Assignment> SimulatedQuendal::State::CurrentSetup() const {
  std::vector<Assignment> out;
  for (const auto& [name, value] : params.All()) {
    if (IsSetupParameter(name)) out.emplace_back(name, value);
  }
  return out;
}

Bytes SimulatedQuendal::State::Dispatch(const hart::Frame& request, bool& restart) {
  switch (request.command) {
    case 0:
    case 13: {
      const auto code = static_cast<std::uint8_t>(identity.at("response_code").AsInt());
      if (code != 0) return Answer(request, code, {});
      return request.command == 0 ? Identify(request) : TagDescriptorDate(request);
    }
    case 170: return ReadParameter(request);
    case 171: return WriteParameter(request, restart);
    default: return Answer(request, kNotImplemented, {});
  }
}

SimulatedQuendal::SimulatedQuendal(host::LoadedModule& module) : s_(std::make_unique<State>(module)) {
  for (const auto& [name, value] : FactoryIdentity()) s_->identity[name] = value;
  std::map<std::string, Variant> factory;
  for (const auto& [name, value] : FactorySetup()) factory[name] = value;
  for (const auto& p : s_->params.All()) {
    auto it = factory.find(p.first);
    s_->PutTyped(p.first, it == factory.end() ? Variant() : it->second);
  }
  s_->factory = s_->CurrentSetup();
  s_->user_setup = s_->factory;
  s_->process.Start(0);
}

SimulatedQuendal::~SimulatedQuendal() = default;

void SimulatedQuendal::Set(const std::string& name, const Variant& value) {
  std::lock_guard lock(mutex_);
  if (ParameterStore::IsParameter(name)) {
    s_->params.Put(name, s_->params.Coerce(name, value));
  } else if (const IdentityType* id = FindIdentity(name)) {
    s_->identity[name] = CoerceIdentity(*id, value);
  } else {
    throw std::invalid_argument("the device has no parameter or identity value " + name);
  }
}

Variant SimulatedQuendal::Get(const std::string& name) const {
  std::lock_guard lock(mutex_);
  if (ParameterStore::IsParameter(name)) return s_->params.Value(name);
  if (FindIdentity(name)) return s_->identity.at(name);
  throw std::invalid_argument("the device has no parameter or identity value " + name);
}

std::map<std::string, Variant> SimulatedQuendal::Parameters() const {
  std::lock_guard lock(mutex_);
  return s_->params.All();
}

std::vector<std::uint8_t> SimulatedQuendal::Handle(std::span<const std::uint8_t> request_frame) {
  std::lock_guard lock(mutex_);
  State& s = *s_;
  if (!s.Reachable()) return {};
  const auto decoded = hart::DecodeFrame(request_frame, {2});
  if (!decoded.frame) return {};  // nothing the device could take for a frame
  const hart::Frame& request = *decoded.frame;
  if (request.type != hart::FrameType::MasterToSlave || !s.AddressedToMe(request)) return {};
  const std::size_t number = ++s.handled;
  std::optional<Fault> fault;
  if (auto it = s.faults.find(number); it != s.faults.end()) {
    fault = it->second;
    s.faults.erase(it);
  }
  if (fault && fault->kind == FaultKind::NoAnswer) return {};
  Bytes reply;
  bool restart = false;
  if (!decoded.ok()) {
    // Damaged on the way in: the device says so instead of acting on it;
    // the second status byte carries nothing with a communication error.
    reply = hart::EncodeFrame(hart::Reply(request.address, request.command,
                                          hart::kCommError | hart::kLongitudinalParityError, 0, {},
                                          kReplyPreambles));
  } else if (fault && fault->kind == FaultKind::ResponseCode) {
    reply = s.Answer(request, static_cast<std::uint8_t>(fault->response_code), {});
  } else {
    reply = s.Dispatch(request, restart);
  }
  if (fault && fault->kind == FaultKind::BadCheckByte) reply.back() ^= 0x5A;
  if (restart) {
    s.down_until = s.now + kRestartTime;
    s.cold_start = true;
  }
  return reply;
}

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
