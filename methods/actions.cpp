/*
 * Implements the shared action pieces over one Run: a mode gate, the unit-text procedure that
 * looks a unit code up in the height or volume table, assigns its scale and passes a
 * five-character code array to built-in 3001, and helpers that copy the unit a source follows or a
 * temperature unit's text. UnitTexts keeps one array for all calls of a body.
 */
#include "methods/actions.h"

namespace quendal::methods::actions {

// Online opens only when the mode reads 1 and offline only when it reads 0, so any other value
// closes both twins.
bool Gate(Run& run, Twin twin) { return run.Mode() == (twin == Twin::kOnline ? 1 : 0); }

void OnlyReadsMode(Run& run) { (void)run.Mode(); }

UnitTexts::UnitTexts(Run& run) : run_(run), codes_(run.factory().NewCharArray()) {
  codes_->SetLength(kUnitTextLength);
}

void UnitTexts::Height(std::string_view unit, std::string_view scale, std::string_view text) {
  Apply(kHeightUnits, unit, scale, text);
}

void UnitTexts::Volume(std::string_view unit, std::string_view scale, std::string_view text) {
  Apply(kVolumeUnits, unit, scale, text);
}

template <std::size_t N>
void UnitTexts::Apply(const std::array<TankUnit, N>& units, std::string_view unit,
                      std::string_view scale, std::string_view text) {
  const std::int16_t value = run_.Int(unit);
  std::string_view chars;
  // There is no early exit, so every table entry is compared. An unknown code leaves the scale
  // unassigned and chars empty, which makes all five codes 0. Height code 2 assigns 100 and sends
  // c, m, 0, 0, 0.
  for (const auto& u : units) {
    if (u.value != value) continue;
    run_.SetDouble(scale, u.scale);
    chars = u.text;
  }
  // Every position is set: a shorter text after a longer one in the same
  // body must not keep the longer one's tail.
  for (std::int32_t i = 0; i < kUnitTextLength; ++i) {
    const auto k = static_cast<std::size_t>(i);
    codes_->SetAt(i, k < chars.size() ? static_cast<unsigned char>(chars[k]) : 0);
  }
  run_.Builtin3001(text, codes_);
}

// Codes 1 to 4 select a unit. Any other code, 0 included, gives the empty view that CopySourceUnit
// treats as no unit.
std::string_view SourceUnit(std::int16_t value) {
  switch (value) {
    case kFollowsAI1: return "Param_AI_Unit_0";
    case kFollowsAI2: return "Param_AI_Unit_1";
    case kFollowsCalc1: return "Param_Calc_Unit_0";
    case kFollowsCalc2: return "Param_Calc_Unit_1";
    default: return {};
  }
}

bool CopySourceUnit(Run& run, const Source& source) {
  const std::string_view unit = SourceUnit(run.Int(source.name));
  if (unit.empty()) return false;
  run.Copy(unit, source.unit_assignment);
  return true;
}

void PropagateUnit(Run& run, std::span<const Source> sources, std::int16_t value,
                   std::string_view unit) {
  for (const auto& source : sources) {
    if (run.Int(source.name) == value) run.Copy(unit, source.unit_assignment);
  }
}

void CopyTemperatureText(Run& run, std::string_view temperature_unit, std::string_view unit) {
  static constexpr std::array<std::string_view, 3> kTexts = {
      "loc_Celsuis_string", "loc_Fahrenheit_string", "loc_Kelvin_string"};
  const std::int16_t value = run.Int(temperature_unit);
  // Codes 0, 1 and 2 select the three texts; a negative or larger code leaves the unit untouched.
  if (value >= 0 && value < static_cast<std::int16_t>(kTexts.size())) {
    run.Copy(kTexts[static_cast<std::size_t>(value)], unit);
  }
}

}  // namespace quendal::methods::actions
