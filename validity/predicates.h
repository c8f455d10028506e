#pragma once
// Conditions the validity rules share. n is the channel index: 0 for the
// first analog input, calculated value, output or relay, 1 for the second.
#include "variables/names.h"
#include "variables/reader.h"

namespace quendal::validity::when {

using variables::Reader;
namespace names = variables::names;

// Param_AI_SignalType_n is not 0.
template <int N>
bool InputOn(Reader& r) {
  return r.Number(names::kSignalType[N]) != 0;
}

// Param_Calc_Type_n is not 0.
template <int N>
bool CalcOn(Reader& r) {
  return r.Number(names::kCalcType[N]) != 0;
}

// Param_AO_Source_n is not 0.
template <int N>
bool OutputOn(Reader& r) {
  return r.Number(names::kAOSource[N]) != 0;
}

// Param_Relay_Source_n is not 0.
template <int N>
bool RelayOn(Reader& r) {
  return r.Number(names::kRelaySource[N]) != 0;
}

}  // namespace quendal::validity::when
