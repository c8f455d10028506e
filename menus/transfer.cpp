// The transfer lists: what an upload reads and a download writes, in
// transfer order. The download leaves out the settings of switched-off
// channels and both lists carry a linearisation table only while its
// calculated value linearises.
#include "menus/check.h"
#include "menus/program.h"
#include "menus/model.h"

namespace quendal::menus {
namespace {

using enum When;

// The settings of one channel that a download writes while the channel is on.
constexpr Row kInputSettings[] = {
    Var("Param_AI_SignalRange_*"),
    Var("Param_AI_Connection_*"),
    Var("Param_AI_LowerRange_*"),
    Var("Param_AI_UpperRange_*"),
    Var("Param_AI_LowerBar_*"),
    Var("Param_AI_UpperBar_*"),
    Var("Param_AI_Tag_*"),
    Var("Param_AI_Unit_*"),
    Var("Param_AI_TempUnit_*"),
    Var("Param_AI_Offset_*"),
    Var("Param_AI_DecimalPoint_*"),
    Var("Param_AI_RefJunction_*"),
    Var("Param_AI_RefJunc_Offset_*"),
    Var("Param_AI_ConstRefPT_*"),
    Var("Param_AI_Damping_*"),
    Var("Param_AI_FailMode_*"),
    Var("Param_AI_FailValue_*"),
    Var("Param_AI_Namur_*"),
    Var("Param_AI_OpenCircuit_*"),
    Var("Param_AI_FailDelay_*"),
    Var("Param_AI_AllowReset_*"),
};
// These are the settings of one calculated value, written while CalcOn holds for that channel.
// Param_Calc_Type_* is not among them because kDownloadRows writes both types unconditionally, by
// their _0 and _1 names, ahead of the switched groups. Param_Calc_LinCount_* is absent too: it
// travels only in kLinearisationTable, under Linearised.
constexpr Row kCalcSettings[] = {
    Var("Param_Calc_Tag_*"),
    Var("Param_Calc_Unit_*"),
    Var("Param_Calc_LowerBar_*"),
    Var("Param_Calc_UpperBar_*"),
    Var("Param_Calc_Faktor_*"),
    Var("Param_Calc_Offset_*"),
    Var("Param_Calc_DecimalPoint_*"),
    Var("Param_Calc_FailMode_*"),
    Var("Param_Calc_FailValue_*"),
    Var("Param_Calc_AllowReset_*"),
};
// Output settings written while OutputOn holds. The selector Param_AO_Source_* is written for both
// outputs by explicit name, so it is sent even when a channel's settings are left out.
constexpr Row kOutputSettings[] = {
    Var("Param_AO_SignalType_*"),
    Var("Param_AO_LowerRange_*"),
    Var("Param_AO_UpperRange_*"),
    Var("Param_AO_FailMode_*"),
    Var("Param_AO_FailValue_*"),
};
// Relay settings written while RelayOn holds. As with the outputs, Param_Relay_Source_* is written
// for both relays whatever this condition gives.
constexpr Row kRelaySettings[] = {
    Var("Param_Relay_Function_*"),
    Var("Param_Relay_SetPoint_*"),
    Var("Param_Relay_TimeBase_*"),
    Var("Param_Relay_SetPoint2_*"),
    Var("Param_Relay_Hysteresis_*"),
    Var("Param_Relay_Delay_*"),
    Var("Param_Relay_Mode_*"),
    Var("Param_Relay_FailMode_*"),
};

// A linearisation table: its point count (the second value's also through
// Param_Math2_Calc_LinCount), then the 32 x values and the 32 y values.
constexpr Row kLinearisationTable[] = {
    Var("Param_Math2_Calc_LinCount", kChannel1),
    Var("Param_Calc_LinCount_*"),
    Steps("Param_Calc_LinX_#_*", 1, 32),
    Steps("Param_Calc_LinY_#_*", 1, 32),
};

// Transfer order runs as follows: device tag and application; the selectors of inputs, calculated
// values, outputs and relays for both channels; display settings and application-level ranges; one
// switched group per kind; the access code; the tables; and Param_WHG last. Each EachChannel row
// expands its group once per channel, with * taken as the channel number. With both tables
// linearising, channel 0 adds 65 items (one count, 32 x, 32 y). Channel 1 adds 66, since only it
// also carries Param_Math2_Calc_LinCount, sent just before Param_Calc_LinCount_1.
constexpr Row kDownloadRows[] = {
    Var("Param_Diag_DeviceTag"),
    Var("Param_Application"),
    Var("Param_AI_SignalType_0"),
    Var("Param_AI_SignalType_1"),
    Var("Param_Calc_Type_0"),
    Var("Param_Calc_Type_1"),
    Var("Param_AO_Source_0"),
    Var("Param_AO_Source_1"),
    Var("Param_Relay_Source_0"),
    Var("Param_Relay_Source_1"),
    Var("Param_DispAI1"),
    Var("Param_DispAI2"),
    Var("Param_DispCalc1"),
    Var("Param_DispCalc2"),
    Var("Param_DispContrast"),
    Var("Param_DispBrightness"),
    Var("Param_DispToggle"),
    Var("Param_AI_LowerRange_AI1"),
    Var("Param_AI_UpperRange_AI1"),
    Var("Param_AI_UpperRange_AI2"),
    Var("Param_AI_LowerRange_AI2"),
    Var("Param_Math1_Calc_Faktor"),
    Var("Param_Math2_Calc_Unit"),
    Var("Param_Math2_Calc_LowerBar"),
    Var("Param_Math2_Calc_UpperBar"),
    EachChannel(kInputSettings, InputOn),
    EachChannel(kCalcSettings, CalcOn),
    EachChannel(kOutputSettings, OutputOn),
    EachChannel(kRelaySettings, RelayOn),
    Var("Param_System_AccessCode"),
    EachChannel(kLinearisationTable, Linearised),
    Var("Param_WHG"),
};
// The transfer families have an empty label, and their MenuDef entries give no variant or channel,
// unlike every entry of the menu trees.
constexpr Family kDownload{.label = "", .rows = kDownloadRows};

// The upload reads every setting regardless of the channel selectors.
constexpr Row kUploadRows[] = {
    Var("Param_HW_Options"),
    Var("Param_Relay_Source_1"),
    Var("Param_Calc_Type_1"),
    Var("Param_Diag_DeviceTag"),
    Var("Param_System_AccessCode"),
    Var("Param_AI_SignalType_0"),
    Var("Param_AO_Source_1"),
    Var("Param_AO_Source_0"),
    Var("Param_Diag_SimuAO1"),
    Var("Param_FC_HW_Options2"),
    Var("Param_Relay_Source_0"),
    Var("Param_Calc_Type_0"),
    Var("Param_AI_SignalType_1"),
    Var("Param_Diag_SimuAO2"),
    Var("Param_Relay_Function_0"),
    Var("Param_Calc_Tag_0"),
    Var("Param_AI_SignalRange_1"),
    Var("Param_AO_SignalType_0"),
    Var("Param_Diag_SerialNo"),
    Var("Param_Calc_Tag_1"),
    Var("Param_Relay_Function_1"),
    Var("Param_AO_SignalType_1"),
    Var("Param_AI_SignalRange_0"),
    Var("Param_WHG"),
    Var("Param_FC_HW_Options"),
    Var("Param_Relay_SetPoint_0"),
    Var("Param_Relay_SetPoint_1"),
    Var("Param_AI_Connection_0"),
    Var("Param_Application"),
    Var("Param_AO_LowerRange_1"),
    Var("Param_AI_Connection_1"),
    Var("Param_Diag_OrderCode"),
    Var("Param_AO_LowerRange_0"),
    Var("Param_Calc_Unit_1"),
    Var("Param_Calc_Unit_0"),
    Var("Param_Diag_SimuRelay1"),
    Var("Param_Diag_SimuRelay2"),
    Var("Param_Calc_LowerBar_1"),
    Var("Param_AO_UpperRange_0"),
    Var("Param_AO_UpperRange_1"),
    Var("Param_Calc_LowerBar_0"),
    Var("Param_Relay_TimeBase_0"),
    Var("Param_Relay_TimeBase_1"),
    Var("Param_AI_LowerRange_0"),
    Var("Param_AI_LowerRange_AI1"),
    Var("Param_AI_LowerRange_1"),
    Var("Param_AI_UpperRange_0"),
    Var("Param_AI_UpperRange_AI1"),
    Var("Param_Relay_SetPoint2_0"),
    Var("Param_AI_UpperRange_1"),
    Var("Param_Relay_SetPoint2_1"),
    Var("Param_Calc_UpperBar_0"),
    Var("Param_AO_FailMode_0"),
    Var("Param_AO_FailMode_1"),
    Var("Param_Calc_UpperBar_1"),
    Var("Param_DispAI1"),
    Var("Param_Calc_Faktor_0"),
    Var("Param_AO_FailValue_1"),
    Var("Param_DispAI2"),
    Var("Param_Relay_Hysteresis_0"),
    Var("Param_AI_LowerBar_1"),
    Var("Param_AO_FailValue_0"),
    Var("Param_AI_LowerRange_AI2"),
    Var("Param_Relay_Hysteresis_1"),
    Var("Param_Calc_Faktor_1"),
    Var("Param_Diag_OrderIdent"),
    Var("Param_AI_LowerBar_0"),
    Var("Param_AI_UpperRange_AI2"),
    Var("Param_Calc_Offset_0"),
    Var("Param_Diag_FWVersion"),
    Var("Param_Relay_Delay_0"),
    Var("Param_Calc_Offset_1"),
    Var("Param_AI_UpperBar_0"),
    Var("Param_DispCalc1"),
    Var("Param_AI_UpperBar_1"),
    Var("Param_Relay_Delay_1"),
    Var("Param_Diag_ENPVersion"),
    Var("Param_DispCalc2"),
    Var("Param_AI_Tag_0"),
    Var("Param_Relay_Mode_1"),
    Var("Param_Calc_DecimalPoint_1"),
    Var("Param_AI_Tag_1"),
    Var("Param_Math1_Calc_Faktor"),
    Var("Param_Calc_DecimalPoint_0"),
    Var("Param_Relay_Mode_0"),
    Var("Param_Relay_FailMode_0"),
    Var("Param_Calc_FailMode_0"),
    Var("Param_Math2_Calc_Unit"),
    Var("Param_Relay_FailMode_1"),
    Var("Param_Calc_FailMode_1"),
    Var("Param_AI_Unit_0"),
    Var("Param_AI_Unit_1"),
    Var("Param_DispContrast"),
    Var("Param_AI_TempUnit_0"),
    Var("Param_DispBrightness"),
    Var("Param_Math2_Calc_LowerBar"),
    Var("Param_AI_TempUnit_1"),
    Var("Param_Calc_FailValue_1"),
    Var("Param_Calc_FailValue_0"),
    Var("Param_DispToggle"),
    Var("Param_AI_Offset_0"),
    Var("Param_AI_Offset_1"),
    Var("Param_Math2_Calc_UpperBar"),
    Var("Param_AI_DecimalPoint_0"),
    Var("Param_AI_DecimalPoint_1"),
    Var("Param_AI_RefJunction_1"),
    Var("Param_AI_RefJunction_0"),
    Var("Param_Calc_AllowReset_0"),
    Var("Param_Calc_AllowReset_1"),
    Var("Param_AI_RefJunc_Offset_0"),
    Var("Param_AI_RefJunc_Offset_1"),
    Var("Param_AI_ConstRefPT_0"),
    Var("Param_AI_ConstRefPT_1"),
    Var("Param_AI_Damping_1"),
    Var("Param_AI_Damping_0"),
    Var("Param_AI_FailMode_0"),
    Var("Param_AI_FailMode_1"),
    Var("Param_AI_FailValue_0"),
    Var("Param_AI_FailValue_1"),
    Var("Param_AI_Namur_1"),
    Var("Param_AI_Namur_0"),
    Var("Param_AI_OpenCircuit_1"),
    Var("Param_AI_OpenCircuit_0"),
    Var("Param_AI_FailDelay_1"),
    Var("Param_AI_FailDelay_0"),
    Var("Param_AI_AllowReset_0"),
    Var("Param_AI_AllowReset_1"),
    EachChannel(kLinearisationTable, Linearised),
    Var("DDCsingleStorage_copy_of_Param_FC_HW_Options"),
};
// Unlike the download, the upload names each per-channel setting explicitly as _0 and _1, in its
// own interleaved order. It adds items the download never writes: both hardware options and the
// stored copy, serial number, order code and ident, Param_Diag_FWVersion, Param_Diag_ENPVersion
// and the four simulation switches. Only the linearisation tables depend on a condition.
constexpr Family kUpload{.label = "", .rows = kUploadRows};

// There are two entries, the download before the upload, and kTransferSteps is compiled from them
// in this order.
constexpr MenuDef kTransferMenus[] = {
    {"download_variables", &kDownload},
    {"upload_variables", &kUpload},
};
// Compilation stops here when any row of either list names an item that is not registered, so a
// misspelt parameter never reaches run time.
static_assert(check::EntriesRegistered(kTransferMenus), "a menu entry names no registered item");
// The program is built once as a constant. Both template arguments, the step count from CountSteps
// and the menu count, are derived from kTransferMenus, so adding a row or a menu needs no edit
// here.
constexpr auto kTransferSteps =
    program::Compile<program::CountSteps(kTransferMenus), std::size(kTransferMenus)>(kTransferMenus);

}  // namespace

// The span views the static array, which outlives every caller.
std::span<const MenuDef> TransferMenus() { return kTransferMenus; }

program::Part TransferProgram() {
  // Pairs the menus with the steps and extents compiled above, where the tree part obtains its
  // Part through program::PartOf instead.
  return {kTransferMenus, kTransferSteps.steps, kTransferSteps.extents};
}

}  // namespace quendal::menus
