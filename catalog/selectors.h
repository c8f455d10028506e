/*
 * Names, as VariableName constants, the variables that rules, conditions and menus read.
 * Parameters that exist once stand alone; those that exist per channel come in two-entry arrays,
 * channel 1 first. Two four-entry tables gather the decimal places and the output sources so that
 * code can pick one by the Channel or Source enumerator.
 */
#pragma once
// The variables that rules, conditions and menus read, by channel; the
// names are checked against the item list when compiled.
#include <array>
#include <string_view>

#include "catalog/items.h"

namespace quendal::catalog::names {

inline constexpr VariableName kWHG = "Param_WHG";
inline constexpr VariableName kServiceCode = "Param_SERVICECODE";
inline constexpr VariableName kApplication = "Param_Application";
inline constexpr VariableName kHWOptions = "Param_HW_Options";
inline constexpr VariableName kFCHWOptions = "Param_FC_HW_Options";

// Index 0 is channel 1 (suffix _0), index 1 channel 2 (suffix _1).
inline constexpr std::array<VariableName, 2> kSignalType = {"Param_AI_SignalType_0",
                                                                "Param_AI_SignalType_1"};
// Same order as kSignalType: index 0 is suffix _0, index 1 suffix _1.
inline constexpr std::array<VariableName, 2> kSignalRange = {"Param_AI_SignalRange_0",
                                                                 "Param_AI_SignalRange_1"};
inline constexpr std::array<VariableName, 2> kTempUnit = {"Param_AI_TempUnit_0",
                                                              "Param_AI_TempUnit_1"};
inline constexpr std::array<VariableName, 2> kAIAllowReset = {"Param_AI_AllowReset_0",
                                                                  "Param_AI_AllowReset_1"};
inline constexpr std::array<VariableName, 2> kCalcType = {"Param_Calc_Type_0",
                                                              "Param_Calc_Type_1"};
inline constexpr std::array<VariableName, 2> kCalcAllowReset = {"Param_Calc_AllowReset_0",
                                                                    "Param_Calc_AllowReset_1"};
inline constexpr std::array<VariableName, 2> kAOSource = {"Param_AO_Source_0",
                                                              "Param_AO_Source_1"};
inline constexpr std::array<VariableName, 2> kRelaySource = {"Param_Relay_Source_0",
                                                                 "Param_Relay_Source_1"};

// Decimal-places parameters of the four channels.
enum Channel : int { kAI1 = 0, kAI2 = 1, kCV1 = 2, kCV2 = 3 };
// Indexed by Channel: kAI1 and kAI2 pick the analog input parameters, kCV1 and kCV2 the calculated
// ones, so kDecimalPoint[kCV2] is "Param_Calc_DecimalPoint_1".
inline constexpr std::array<VariableName, 4> kDecimalPoint = {
    "Param_AI_DecimalPoint_0", "Param_AI_DecimalPoint_1", "Param_Calc_DecimalPoint_0",
    "Param_Calc_DecimalPoint_1"};

// Sources of the outputs and relays.
enum Source : int { kAO1 = 0, kAO2 = 1, kRelay1 = 2, kRelay2 = 3 };
// Indexed by Source: kSource[kRelay1] is "Param_Relay_Source_0". The first two entries repeat
// kAOSource and the last two kRelaySource, so either name reaches the same variable.
inline constexpr std::array<VariableName, 4> kSource = {
    "Param_AO_Source_0", "Param_AO_Source_1", "Param_Relay_Source_0", "Param_Relay_Source_1"};

}  // namespace quendal::catalog::names
