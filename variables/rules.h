#pragma once
// Attributes computed from other variables' values: handling, display
// formats, reference-junction limits and conditional enumerations. Each rule
// reads what it needs through the host at the moment it runs.
#include "variables/model.h"

namespace quendal::variables::rules {

// --- Handling ---------------------------------------------------------------

// Read and write while Param_WHG is 0, read only otherwise.
Access WriteLock(Reader& r);
// Read and write only while Param_WHG is not 1 and Param_SERVICECODE holds the service code.
Access ServiceLock(Reader& r);
// Param_Diag_DeviceTag: read only while Param_WHG is 1.
Access DeviceTagLock(Reader& r);

// Param_ActAI1/2, Param_DispAI1/2: read and write while the input is on, else read only.
template <int N>
Access InputSwitch(Reader& r) {
  return r.Number(names::kSignalType[N]) != 0 ? Access::ReadWrite : Access::ReadOnly;
}
// Param_ActM1, Param_DispCalc1: read and write while CV1 is on, else no flag at all.
Access CalcOneSwitch(Reader& r);
// Param_ActM2, Param_DispCalc2: read and write while CV2 is on, else read only.
Access CalcTwoSwitch(Reader& r);
// Param_DAI1/2_ResetMinMax: read and write while reset is allowed and the input is on.
template <int N>
Access InputResetAllowed(Reader& r) {
  return r.Number(names::kAIAllowReset[N]) == 1 && r.Number(names::kSignalType[N]) != 0
             ? Access::ReadWrite
             : Access::ReadOnly;
}
// Param_DCalc1/2_ResetMinMax: read only while the calculation is off; read and
// write while it is on and reset is allowed; otherwise no flag.
template <int N>
Access CalcResetAllowed(Reader& r) {
  if (r.Number(names::kCalcType[N]) == 0) return Access::ReadOnly;
  if (r.Number(names::kCalcAllowReset[N]) == 1 && r.Number(names::kCalcType[N]) != 0) {
    return Access::ReadWrite;
  }
  return Access::None;
}

// --- Display formats --------------------------------------------------------

// ".0f" to ".4f" for 0 to 4 decimal places, ".3f" for any other value.
std::string_view FormatForDecimals(double places);

// The display format from a channel's decimal-places parameter.
template <names::Channel C>
std::string_view DecimalPlacesOf(Reader& r) {
  return FormatForDecimals(r.Number(names::kDecimalPoint[C]));
}

// The display format through an output's or relay's source: 1 to 4 select the
// channel whose decimal places count, anything else gives ".3f".
std::string_view DecimalPlacesThroughSource(Reader& r, VariableName source);
template <names::Source S>
std::string_view SourceDecimalPlaces(Reader& r) {
  return DecimalPlacesThroughSource(r, names::kSource[S]);
}

// --- Limits -------------------------------------------------------------------

// Fixed reference junction: limits by temperature unit, the maximum first.
void ReferenceJunctionLimits(Reader& r, hostmodel::DDTypeSpec& spec, VariableName temp_unit);
template <int N>
void RefJunctionLimits(Reader& r, hostmodel::DDTypeSpec& spec) {
  ReferenceJunctionLimits(r, spec, names::kTempUnit[N]);
}

}  // namespace quendal::variables::rules
