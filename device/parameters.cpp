#include "device/parameters.h"

#include <cmath>
#include <stdexcept>

#include "catalog/index_map.h"

namespace device {
namespace {

// Sets device values for the time of one computation and puts them back.
class Probe {
 public:
  Probe(host::Host& host, const std::vector<std::pair<std::string, Variant>>& with) : host_(host) {
    for (const auto& [name, value] : with) {
      old_.emplace_back(name, host.GetValue(name));
      host.SetValue(name, value);
    }
  }
  ~Probe() {
    for (auto it = old_.rbegin(); it != old_.rend(); ++it) host_.SetValue(it->first, it->second);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

 private:
  host::Host& host_;
  std::vector<std::pair<std::string, Variant>> old_;
};

}  // namespace

ParameterStore::ParameterStore(host::LoadedModule& module) : host_(module) { host_.Initialize(); }

std::string ParameterStore::NameOf(std::uint16_t index) {
  return std::string(quendal::catalog::VariableOfIndex(index));
}

std::optional<std::uint16_t> ParameterStore::IndexOf(const std::string& name) {
  for (const auto& p : quendal::catalog::kParameterIndexes) {
    if (p.variable == name) return p.index;
  }
  return std::nullopt;
}

Variant ParameterStore::Value(const std::string& name) const { return host_.GetValue(name); }

void ParameterStore::Put(const std::string& name, const Variant& value) { host_.SetValue(name, value); }

std::map<std::string, Variant> ParameterStore::All() const {
  std::map<std::string, Variant> all;
  for (const auto& p : quendal::catalog::kParameterIndexes) {
    const std::string name(p.variable);
    all[name] = host_.GetValue(name);
  }
  return all;
}

host::Variable& ParameterStore::Compute(const std::string& name) {
  computed_ = host_.ComputeVariable(name);
  return *computed_;
}

std::optional<hart::FieldType> ParameterStore::Type(const std::string& name) {
  if (auto it = types_.find(name); it != types_.end()) return it->second;
  std::optional<hart::FieldType> type;
  auto* spec = dynamic_cast<host::TypeSpec*>(Compute(name).spec.get());
  if (spec != nullptr && spec->code) {
    hart::FieldType t{*spec->code, spec->size.value_or(0)};
    if (hart::Supported(t)) type = t;
  }
  types_[name] = type;
  return type;
}

Variant ParameterStore::Coerce(const std::string& name, const Variant& value) {
  const auto type = Type(name);
  if (!type) return value;
  hart::Bytes bytes;
  if (auto why = hart::EncodeValue(*type, value, bytes)) throw std::invalid_argument(name + ": " + *why);
  return hart::DecodeValue(*type, bytes);
}

bool ParameterStore::WritableWith(const std::string& name,
                                  const std::vector<std::pair<std::string, Variant>>& with) {
  Probe probe(host_, with);
  return Compute(name).CanWrite();
}

namespace {

Variant One() { return Variant(std::int64_t{1}); }

// The channel switches behind which the host shows a channel's displays and
// live values read only. They guide the user; the device itself takes a
// write whether a channel is on or not (the signal-type actions write the
// displays of an input they have just switched off). Whether a min/max reset
// is allowed stays the device's own rule.
std::vector<std::pair<std::string, Variant>> ChannelsOn() {
  return {{"Param_AI_SignalType_0", One()},
          {"Param_AI_SignalType_1", One()},
          {"Param_Calc_Type_0", One()},
          {"Param_Calc_Type_1", One()}};
}

}  // namespace

std::uint8_t ParameterStore::WriteAccess(const std::string& name) {
  if (Compute(name).CanWrite()) return 0;
  auto with = ChannelsOn();
  if (WritableWith(name, with)) return 0;
  // Locked by the overfill protection: writable as soon as it is off.
  with.emplace_back("Param_WHG", Variant(std::int64_t{0}));
  if (Integer("Param_WHG") != 0 && WritableWith(name, with)) return kWriteProtected;
  // Service parameters without the service code, and read-only ones.
  return kAccessRestricted;
}

std::uint8_t ParameterStore::CheckValue(const std::string& name, const Variant& value) {
  const auto type = Type(name);
  if (!type) return 0;
  auto* spec = dynamic_cast<host::TypeSpec*>(Compute(name).spec.get());
  if (spec == nullptr) return 0;
  switch (type->code) {
    case hart::kEnumerated: {
      for (const auto& [v, entry] : spec->enums) {
        if (v == value.AsInt()) return 0;
      }
      // Writing back the value it holds is no change: a signal-type action
      // writes an input's range after switching the input off.
      return value.AsInt() == Integer(name) ? 0 : kInvalidSelection;
    }
    case hart::kBitEnumerated: {
      std::int64_t allowed = 0;
      for (const auto& [mask, entry] : spec->bit_enums) allowed |= mask;
      return (value.AsInt() & ~allowed) == 0 ? 0 : kInvalidSelection;
    }
    case hart::kFloat:
    case hart::kDouble:
    case hart::kSigned:
    case hart::kUnsigned: break;
    default: return 0;
  }
  const bool single = type->code == hart::kFloat;
  const double v = value.AsDouble();
  if (!std::isfinite(v)) return kInvalidSelection;
  // Limits compare in the parameter's own precision: 999.9 as a float is
  // the limit 999.9 of a float parameter.
  auto above = [&](const Variant& limit) {
    return single ? static_cast<float>(v) > static_cast<float>(limit.AsDouble()) : v > limit.AsDouble();
  };
  auto below = [&](const Variant& limit) {
    return single ? static_cast<float>(v) < static_cast<float>(limit.AsDouble()) : v < limit.AsDouble();
  };
  if (auto it = spec->max.find(0); it != spec->max.end() && above(it->second)) return kTooLarge;
  if (auto it = spec->min.find(0); it != spec->min.end() && below(it->second)) return kTooSmall;
  return 0;
}

}  // namespace device
