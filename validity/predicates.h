#pragma once
// Conditions the validity rules share. N is the channel index: 0 for the
// first analog input, calculated value, output or relay, 1 for the second.
//
// Every comparison reads its variable anew, in the order the condition is
// written, and every operand is read even when the outcome is already
// decided: the device description's expressions do not short-circuit, so
// each condition first reads its comparisons into locals and then combines
// them.
#include <array>
#include <string_view>

#include "catalog/reader.h"
#include "catalog/selectors.h"

namespace quendal::validity::when {

using catalog::Reader;
using catalog::VariableName;
namespace names = catalog::names;

// Selectors only the validity rules read.
using Pair = std::array<VariableName, 2>;
inline constexpr Pair kRefJunction = {"Param_AI_RefJunction_0", "Param_AI_RefJunction_1"};
inline constexpr Pair kInputFailMode = {"Param_AI_FailMode_0", "Param_AI_FailMode_1"};
inline constexpr Pair kNamur = {"Param_AI_Namur_0", "Param_AI_Namur_1"};
inline constexpr Pair kOpenCircuit = {"Param_AI_OpenCircuit_0", "Param_AI_OpenCircuit_1"};
inline constexpr Pair kCalcFailMode = {"Param_Calc_FailMode_0", "Param_Calc_FailMode_1"};
inline constexpr Pair kOutputFailMode = {"Param_AO_FailMode_0", "Param_AO_FailMode_1"};
inline constexpr Pair kRelayFunction = {"Param_Relay_Function_0", "Param_Relay_Function_1"};

// Values of the selectors that the conditions name.
inline constexpr int kCurrent = 1, kVoltage = 2, kRtd = 3, kThermocouple = 4;
inline constexpr int kRange3000Ohm = 41;
inline constexpr int kJunctionInternal = 0, kJunctionFixed = 1;
inline constexpr int kDifferentialPressure = 0;
inline constexpr int kSourceError = 5;

// --- analog inputs --------------------------------------------------------

// Param_AI_SignalType_n is not 0.
template <int N>
bool InputOn(Reader& r) {
  return r.Number(names::kSignalType[N]) != 0;
}

// Param_AI_SignalType_n = 3 (resistance thermometer).
template <int N>
bool InputIsRtd(Reader& r) {
  return r.Number(names::kSignalType[N]) == kRtd;
}

// Param_AI_SignalType_n = 4 (thermocouple).
template <int N>
bool InputIsThermocouple(Reader& r) {
  return r.Number(names::kSignalType[N]) == kThermocouple;
}

// A thermocouple whose reference junction is held at a fixed value.
template <int N>
bool FixedReferenceJunction(Reader& r) {
  const bool thermocouple = r.Number(names::kSignalType[N]) == kThermocouple;
  const bool fixed = r.Number(kRefJunction[N]) == kJunctionFixed;
  return thermocouple && fixed;
}

// A thermocouple measured against the internal reference junction.
template <int N>
bool InternalReferenceJunction(Reader& r) {
  const bool thermocouple = r.Number(names::kSignalType[N]) == kThermocouple;
  const bool internal = r.Number(kRefJunction[N]) == kJunctionInternal;
  return thermocouple && internal;
}

// The input is on and falls back to a fixed value on failure.
template <int N>
bool InputFailsToFixedValue(Reader& r) {
  const bool on = r.Number(names::kSignalType[N]) != 0;
  const bool fixed = r.Number(kInputFailMode[N]) == 1;
  return on && fixed;
}

// The input is on with a 4-20 mA range (range at most 1).
template <int N>
bool InputNamurRange(Reader& r) {
  const bool on = r.Number(names::kSignalType[N]) != 0;
  const bool live_zero = r.Number(names::kSignalRange[N]) <= 1;
  return on && live_zero;
}

// The input is on with a 1-5 V range (range 8 or 9).
template <int N>
bool InputOpenCircuitRange(Reader& r) {
  const bool on = r.Number(names::kSignalType[N]) != 0;
  const bool range8 = r.Number(names::kSignalRange[N]) == 8;
  const bool range9 = r.Number(names::kSignalRange[N]) == 9;
  return on && (range8 || range9);
}

// The input is on and a failure is detected on it: NAMUR on for range 0 or
// 1, or open-circuit detection on for range 8 or 9.
template <int N>
bool InputFailureDetected(Reader& r) {
  const bool on = r.Number(names::kSignalType[N]) != 0;
  const bool namur_on = r.Number(kNamur[N]) == 0;
  const bool range0 = r.Number(names::kSignalRange[N]) == 0;
  const bool range1 = r.Number(names::kSignalRange[N]) == 1;
  const bool open_circuit_on = r.Number(kOpenCircuit[N]) == 0;
  const bool range8 = r.Number(names::kSignalRange[N]) == 8;
  const bool range9 = r.Number(names::kSignalRange[N]) == 9;
  return on && ((namur_on && (range0 || range1)) || (open_circuit_on && (range8 || range9)));
}

// The input is on with a scalable range: current, voltage, or 3000 Ohm.
template <int N>
bool InputRangeScalable(Reader& r) {
  const bool on = r.Number(names::kSignalType[N]) != 0;
  const bool electrical = r.Number(names::kSignalType[N]) < kRtd;
  const bool ohm = r.Number(names::kSignalRange[N]) == kRange3000Ohm;
  return on && (electrical || ohm);
}

// The input shows a unit text: current, voltage, or the 3000 Ohm range.
template <int N>
bool InputHasUnitText(Reader& r) {
  const bool current = r.Number(names::kSignalType[N]) == kCurrent;
  const bool voltage = r.Number(names::kSignalType[N]) == kVoltage;
  const bool ohm = r.Number(names::kSignalRange[N]) == kRange3000Ohm;
  return (current || voltage) || ohm;
}

// The input measures a temperature: RTD or thermocouple, not the 3000 Ohm range.
template <int N>
bool InputHasTemperatureUnit(Reader& r) {
  const bool rtd = r.Number(names::kSignalType[N]) == kRtd;
  const bool thermocouple = r.Number(names::kSignalType[N]) == kThermocouple;
  const bool not_ohm = r.Number(names::kSignalRange[N]) != kRange3000Ohm;
  return (rtd || thermocouple) && not_ohm;
}

// The input is on and its min/max memory may be reset.
template <int N>
bool InputResettable(Reader& r) {
  const bool on = r.Number(names::kSignalType[N]) != 0;
  const bool allowed = r.Number(names::kAIAllowReset[N]) == 1;
  return on && allowed;
}

// Differential-pressure application with the input on.
template <int N>
bool DifferentialInput(Reader& r) {
  const bool differential = r.Number(names::kApplication) == kDifferentialPressure;
  const bool on = r.Number(names::kSignalType[N]) != 0;
  return differential && on;
}

// --- calculated values ----------------------------------------------------

// Param_Calc_Type_n is not 0.
template <int N>
bool CalcOn(Reader& r) {
  return r.Number(names::kCalcType[N]) != 0;
}

// The calculation is on and falls back to a fixed value on failure.
template <int N>
bool CalcFailsToFixedValue(Reader& r) {
  const bool on = r.Number(names::kCalcType[N]) != 0;
  const bool fixed = r.Number(kCalcFailMode[N]) == 1;
  return on && fixed;
}

// The calculation is on and its min/max memory may be reset.
template <int N>
bool CalcResettable(Reader& r) {
  const bool on = r.Number(names::kCalcType[N]) != 0;
  const bool allowed = r.Number(names::kCalcAllowReset[N]) == 1;
  return on && allowed;
}

// Calculation type 4 and above: the linearisations and multiplication.
template <int N>
bool CalcFromTypeFour(Reader& r) {
  return r.Number(names::kCalcType[N]) >= 4;
}

// Calculated value 1 linearises analog input 1 (type 4).
inline bool CalcOneLinearisesInput(Reader& r) { return r.Number(names::kCalcType[0]) == 4; }

// Calculated value 2 linearises analog input 2 or calculated value 1 (type 5 or 6).
inline bool CalcTwoLinearises(Reader& r) {
  const bool input_two = r.Number(names::kCalcType[1]) == 5;
  const bool calc_one = r.Number(names::kCalcType[1]) == 6;
  return input_two || calc_one;
}

// Differential-pressure application with the calculation on.
template <int N>
bool DifferentialCalc(Reader& r) {
  const bool differential = r.Number(names::kApplication) == kDifferentialPressure;
  const bool on = r.Number(names::kCalcType[N]) != 0;
  return differential && on;
}

// --- analog outputs and relays ---------------------------------------------

// Param_AO_Source_n is not 0.
template <int N>
bool OutputOn(Reader& r) {
  return r.Number(names::kAOSource[N]) != 0;
}

// The output is on and goes to a fixed value on failure (fail mode 2).
template <int N>
bool OutputFailsToFixedValue(Reader& r) {
  const bool on = r.Number(names::kAOSource[N]) != 0;
  const bool fixed = r.Number(kOutputFailMode[N]) == 2;
  return on && fixed;
}

// Param_Relay_Source_n is not 0.
template <int N>
bool RelayOn(Reader& r) {
  return r.Number(names::kRelaySource[N]) != 0;
}

// The relay watches a measured value: its source is neither off nor error.
template <int N>
bool RelayWatchesValue(Reader& r) {
  const bool on = r.Number(names::kRelaySource[N]) != 0;
  const bool not_error = r.Number(names::kRelaySource[N]) != kSourceError;
  return on && not_error;
}

// The relay is on with an in-band or out-band function (3 or 4).
template <int N>
bool RelayBandFunction(Reader& r) {
  const bool on = r.Number(names::kRelaySource[N]) != 0;
  const bool in_band = r.Number(kRelayFunction[N]) == 3;
  const bool out_band = r.Number(kRelayFunction[N]) == 4;
  return on && (in_band || out_band);
}

// The relay is on with the gradient function (2).
template <int N>
bool RelayGradientFunction(Reader& r) {
  const bool on = r.Number(names::kRelaySource[N]) != 0;
  const bool gradient = r.Number(kRelayFunction[N]) == 2;
  return on && gradient;
}

// --- hardware options ---------------------------------------------------------

// Bit 0 of Param_HW_Options: a second channel is fitted.
inline bool SecondChannelFitted(Reader& r) { return r.AnyBit(names::kHWOptions, 1); }

// Param_FC_HW_Options is 4 or 5: the device is configured with relays.
inline bool RelaysConfigured(Reader& r) {
  const bool one_channel = r.Number(names::kFCHWOptions) == 4;
  const bool two_channel = r.Number(names::kFCHWOptions) == 5;
  return one_channel || two_channel;
}

// Param_FC_HW_Options is 1 or 5: the device is configured with a second channel.
inline bool SecondChannelConfigured(Reader& r) {
  const bool plain = r.Number(names::kFCHWOptions) == 1;
  const bool with_relay = r.Number(names::kFCHWOptions) == 5;
  return plain || with_relay;
}

}  // namespace quendal::validity::when
