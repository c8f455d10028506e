// Validity of the device parameters that belong to no channel. The live
// values, display switches and min/max resets follow their channel; the
// application, simulation and output switches follow the fitted or
// specified hardware; everything else is always valid.
#include "validity/predicates.h"
#include "validity/rules.h"

namespace quendal::validity {
namespace {

using namespace when;
// The aliases keep the table rows short. The predicates come from the when namespace and read the
// selectors through the Reader.
constexpr Kind kConditional = Kind::Conditional;
constexpr Kind kAlways = Kind::Always;

// A display name's 1 or 2 maps to index 0 or 1; for example, Param_DAI1_ResetMinMax uses
// InputResettable<0>. With Param_AI_SignalType_0 = 1 and Param_AI_AllowReset_0 = 1 that row is
// valid. With AllowReset 0 it is invalid, while Param_DispAI1 stays valid. The two
// Param_FC_HW_Options tests overlap. Value 5 makes both relay simulations and Param_Diag_SimuAO2
// valid, 4 gives only the relays, and 1 gives only the second output. Param_Application reads bit
// 0 of Param_HW_Options through AnyBit with mask 1, so the other bits do not matter.
// Param_Diag_SimuAO1 is Always.
constexpr Rule kRules[] = {
    // Live values, display switches and resets follow their channel.
    {"Param_ActAI1", kConditional, &InputOn<0>},
    {"Param_DispAI1", kConditional, &InputOn<0>},
    {"Param_ActAI2", kConditional, &InputOn<1>},
    {"Param_DispAI2", kConditional, &InputOn<1>},
    {"Param_DAI1_ResetMinMax", kConditional, &InputResettable<0>},
    {"Param_DAI2_ResetMinMax", kConditional, &InputResettable<1>},
    {"Param_ActM1", kConditional, &CalcOn<0>},
    {"Param_DispCalc1", kConditional, &CalcOn<0>},
    {"Param_ActM2", kConditional, &CalcOn<1>},
    {"Param_DispCalc2", kConditional, &CalcOn<1>},
    {"Param_DCalc1_ResetMinMax", kConditional, &CalcResettable<0>},
    {"Param_DCalc2_ResetMinMax", kConditional, &CalcResettable<1>},
    // The application and the simulations follow the hardware options.
    {"Param_Application", kConditional, &SecondChannelFitted},
    {"Param_Diag_SimuRelay1", kConditional, &RelaysConfigured},
    {"Param_Diag_SimuRelay2", kConditional, &RelaysConfigured},
    {"Param_Diag_SimuAO2", kConditional, &SecondChannelConfigured},

    // Always valid.
    {"Param_FC_HW_Options2", kAlways},
    {"Param_Diag_SimuAO1", kAlways},
    {"Param_Diag_ENPVersion", kAlways},
    {"Param_Diag_FWVersion", kAlways},
    {"Param_Diag_OrderIdent", kAlways},
    {"Param_Diag_OrderCode", kAlways},
    {"Param_Diag_SerialNo", kAlways},
    {"Param_Diag_DeviceTag", kAlways},
    {"Param_FC_Diag_Time_6", kAlways},
    {"Param_FC_Diag_Text_6", kAlways},
    {"Param_FC_Diag_6", kAlways},
    {"Param_FC_Diag_Time_5", kAlways},
    {"Param_FC_Diag_Text_5", kAlways},
    {"Param_FC_Diag_5", kAlways},
    {"Param_FC_Diag_Time_4", kAlways},
    {"Param_FC_Diag_Text_4", kAlways},
    {"Param_FC_Diag_4", kAlways},
    {"Param_FC_Diag_Time_3", kAlways},
    {"Param_FC_Diag_Text_3", kAlways},
    {"Param_FC_Diag_3", kAlways},
    {"Param_FC_Diag_Time_2", kAlways},
    {"Param_FC_Diag_Text_2", kAlways},
    {"Param_FC_Diag_2", kAlways},
    {"Param_Refresh_HW_Config", kAlways},
    {"Param_Op_Hour", kAlways},
    {"Param_Last_FC_Diag_Time", kAlways},
    {"Param_Last_FC_Diag_Text", kAlways},
    {"Param_Last_FC_Diag", kAlways},
    {"Param_Curr_FC_Diag_Time", kAlways},
    {"Param_Curr_FC_Diag_Text", kAlways},
    {"Param_Curr_FC_Diag", kAlways},
    {"Param_Store_Reset", kAlways},
    {"Param_Reset", kAlways},
    {"Param_SERVICECODE", kAlways},
    {"Param_WHG", kAlways},
    {"Param_System_AccessCode", kAlways},
    {"Param_FC_HW_Options", kAlways},
    {"Param_HW_Options", kAlways},
    {"Param_DispToggle", kAlways},
    {"Param_DispBrightness", kAlways},
    {"Param_DispContrast", kAlways},
    {"Param_ActDispSymbols", kAlways},
    {"Param_ActStatusAmpel", kAlways},
    {"Param_ActStatus", kAlways},
    {"Param_ActBarM2", kAlways},
    {"Param_ActBarM1", kAlways},
    {"Param_ActBarAI2", kAlways},
    {"Param_ActBarAI1", kAlways},
    {"Param_MaxM2", kAlways},
    {"Param_MinM2", kAlways},
    {"Param_MaxM1", kAlways},
    {"Param_MinM1", kAlways},
    {"Param_MaxAI2", kAlways},
    {"Param_MinAI2", kAlways},
    {"Param_MaxAI1", kAlways},
    {"Param_MinAI1", kAlways},
    {"Param_Download", kAlways},
    {"Param_Calib_Mode", kAlways},
};

}  // namespace

// The constexpr array converts straight to a span. It has static storage, so the view never
// dangles and no copy or catalog walk is needed.
std::span<const Rule> DeviceParameterRules() { return kRules; }

}  // namespace quendal::validity
