#pragma once
// Pieces shared by the actions that run after an edit or a write: the
// online/offline gate of the twins, the unit-text procedures of the tank
// linearisation, the units that output and relay sources select, and the
// temperature texts.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "methods/run.h"

namespace quendal::methods::actions {

// Which twin of an action runs; each does its work only in its own mode.
enum class Twin { kOnline, kOffline };
inline constexpr auto kOn = Twin::kOnline;
inline constexpr auto kOff = Twin::kOffline;

// Values of Param_Application.
inline constexpr std::int16_t kApplicationDifferentialPressure = 0;
inline constexpr std::int16_t kApplicationTwoChannels = 1;
inline constexpr std::int16_t kApplicationOneChannel = 2;

// Reads loc_isOnline: true when the twin's work runs (1 online, 0 offline).
bool Gate(Run& run, Twin twin);

// A post-edit or post-write body that only reads loc_isOnline.
void OnlyReadsMode(Run& run);

// Tank-linearisation units: the text and the number of units in one metre
// (height) or one cubic metre (volume).
struct TankUnit {
  std::int16_t value;
  std::string_view text;
  double scale;
};
inline constexpr std::array<TankUnit, 4> kHeightUnits = {{
    {1, "m", 1},
    {2, "cm", 100},
    {3, "in", 39.370079},
    {4, "ft", 3.28084},
}};
inline constexpr std::array<TankUnit, 5> kVolumeUnits = {{
    {1, "m^3", 1},
    {2, "l", 1000},
    {3, "in^3", 61023.744},
    {4, "ft^3", 35.31466},
    {5, "USgal", 264.17205},
}};

// The length of the character array that built-in 3001 reads.
inline constexpr std::int32_t kUnitTextLength = 5;

// Calculation types that linearise by a table: table 0 linearises analog
// input 1; table 1 analog input 2 or calculated value 1.
inline constexpr std::int16_t kLinearizeAI1 = 4;
inline constexpr std::int16_t kLinearizeAI2 = 5;
inline constexpr std::int16_t kLinearizeCV1 = 6;

// The names of one linearisation table's units, scales and unit texts.
struct Tank {
  std::string_view height_unit, height_scale, height_text;
  std::string_view volume_unit, volume_scale, volume_text;
};
inline constexpr Tank kTank0 = {"Param_HeightUnit_00", "Param_HeightUnitScale_00", "HeightUnitText_00",
                                "Param_VolumeUnit_00", "Param_VolumeUnitScale_00", "VolumeUnitText_00"};
inline constexpr Tank kTank1 = {"Param_HeightUnit_01", "Param_HeightUnitScale_01", "HeightUnitText_01",
                                "Param_VolumeUnit_01", "Param_VolumeUnitScale_01", "VolumeUnitText_01"};

// The unit-text procedures of one body, over the one character array the
// body creates for them.
class UnitTexts {
 public:
  explicit UnitTexts(Run& run);
  // Reads the unit U; for a known unit assigns its scale to S; then sets the
  // text T (empty for an unknown unit) through built-in 3001.
  void Height(std::string_view unit, std::string_view scale, std::string_view text);
  void Volume(std::string_view unit, std::string_view scale, std::string_view text);
  void Height(const Tank& t) { Height(t.height_unit, t.height_scale, t.height_text); }
  void Volume(const Tank& t) { Volume(t.volume_unit, t.volume_scale, t.volume_text); }

 private:
  template <std::size_t N>
  void Apply(const std::array<TankUnit, N>& units, std::string_view unit, std::string_view scale,
             std::string_view text);

  Run& run_;
  hostmodel::Ptr<hostmodel::DDCharArray> codes_;
};

// Outputs and relays: each source parameter and the
// local text variable that carries the unit of what it follows.
struct Source {
  Parameter name;
  std::string_view unit_assignment;
};
inline constexpr std::array<Source, 4> kSources = {{
    {"Param_AO_Source_0", "Param_AnaOut_Unit_Assignment_0"},
    {"Param_AO_Source_1", "Param_AnaOut_Unit_Assignment_1"},
    {"Param_Relay_Source_0", "Param_Relay_Unit_Assignment_0"},
    {"Param_Relay_Source_1", "Param_Relay_Unit_Assignment_1"},
}};
inline constexpr std::span<const Source> kOutputSources{kSources.data(), 2};
inline constexpr std::span<const Source> kRelaySources{kSources.data() + 2, 2};
inline constexpr const Source& kAOSource0 = kSources[0];
inline constexpr const Source& kAOSource1 = kSources[1];
inline constexpr const Source& kRelaySource0 = kSources[2];
inline constexpr const Source& kRelaySource1 = kSources[3];

// Source values: what an output or relay follows.
inline constexpr std::int16_t kFollowsAI1 = 1;
inline constexpr std::int16_t kFollowsAI2 = 2;
inline constexpr std::int16_t kFollowsCalc1 = 3;
inline constexpr std::int16_t kFollowsCalc2 = 4;

// The unit variable that a source value selects, or empty.
std::string_view SourceUnit(std::int16_t value);

// Reads the source once and copies the unit it selects to the source's unit
// assignment; false (and nothing copied) when it selects none.
bool CopySourceUnit(Run& run, const Source& source);

// Every source of `sources` that follows `value` gets `unit` as its unit.
void PropagateUnit(Run& run, std::span<const Source> sources, std::int16_t value,
                   std::string_view unit);

// Reads the temperature unit once and copies its text (loc_Celsuis_string,
// loc_Fahrenheit_string, loc_Kelvin_string) to `unit`; nothing for other values.
void CopyTemperatureText(Run& run, std::string_view temperature_unit, std::string_view unit);

}  // namespace quendal::methods::actions
