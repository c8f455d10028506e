// The online and offline menu trees. Each topic's variants are one family;
// a row's marks name the variants (and, where the channels differ, the
// channel) that hold it.
#include "menus/check.h"
#include "menus/program.h"
#include "menus/model.h"
#include "menus/simulation.h"

namespace quendal::menus {
namespace {

using enum Variant;
using enum When;

// Each $ stands for the entry's work mode, On or Off. So root_menu_online leads to Menu_10_On,
// Menu_40_On, Menu_50_On and Menu_60_On, and root_menu_offline to the four _Off menus, all of them
// registered in kTreeMenus.
constexpr Row kRootRows[] = {
    Sub("Menu_10_$"),
    Sub("Menu_40_$"),
    Sub("Menu_50_$"),
    Sub("Menu_60_$"),
};
// One family serves both roots; their entries differ only in name and variant.
constexpr Family kRoot{.label = "Quendal|de|Quendal", .rows = kRootRows};

// The four min/max resets are held only by the On variant, so Menu_10_On shows 11 rows and
// Menu_10_Off only the 7 display settings.
constexpr Row kDisplayRows[] = {
    Var("Param_DAI1_ResetMinMax", kOn),
    Var("Param_DAI2_ResetMinMax", kOn),
    Var("Param_DCalc1_ResetMinMax", kOn),
    Var("Param_DCalc2_ResetMinMax", kOn),
    Var("Param_DispAI1"),
    Var("Param_DispAI2"),
    Var("Param_DispCalc1"),
    Var("Param_DispCalc2"),
    Var("Param_DispContrast"),
    Var("Param_DispBrightness"),
    Var("Param_DispToggle"),
};
constexpr Family kDisplay{.label = "Display|de|Anzeige", .rows = kDisplayRows};

// The linearisation units of the second calculated value, which the setup
// offers for the differential-pressure application.
constexpr Row kApplicationUnits[] = {
    Var("Param_HeightUnit_01"),
    Var("Param_VolumeUnit_01"),
};

// Application-level items come first, then the channel menus. The second input, calculated value
// and output appear only while SecondChannelFitted holds, and both relays only while RelaysFitted
// holds; the system menu comes last. These Subs name the same menus, under the same conditions, as
// the input, application and output groups of the expert tree.
constexpr Row kSetupRows[] = {
    // The online setup marks the hardware options entry with flag 1.
    FlaggedVar("Param_FC_HW_Options", kOn),
    Var("Param_Application"),
    Var("Param_AI_LowerRange_AI1"),
    Var("Param_AI_UpperRange_AI1"),
    Var("Param_AI_LowerRange_AI2"),
    Var("Param_AI_UpperRange_AI2"),
    Var("Param_Math1_Calc_Faktor"),
    Group(kApplicationUnits, DifferentialPressure),
    Var("Param_Math2_Calc_Unit"),
    Var("Param_Math2_Calc_LowerBar"),
    Var("Param_Math2_Calc_UpperBar"),
    Sub("Menu_41_0_$"),
    Sub("Menu_41_1_$", kAll, SecondChannelFitted),
    Sub("Menu_43_0_$"),
    Sub("Menu_43_1_$", kAll, SecondChannelFitted),
    Sub("Menu_45_0_$"),
    Sub("Menu_45_1_$", kAll, SecondChannelFitted),
    Sub("Menu_47_0_$", kAll, RelaysFitted),
    Sub("Menu_47_1_$", kAll, RelaysFitted),
    Sub("Menu_410_$"),
};
constexpr Family kSetup{.label = "Setup|de|Setup", .rows = kSetupRows};

// Rows marked kExp are held only by the _Exp variants, and the min/max reset only by the online
// ones. Menu_41_0_Off shows 11 rows, Menu_41_0_On 12, Menu_41_0_Off_Exp 22 and Menu_41_0_On_Exp
// all 23.
constexpr Row kInputRows[] = {
    Var("Param_AI_SignalType_*"),
    Var("Param_AI_SignalRange_*"),
    Var("Param_AI_Connection_*"),
    Var("Param_AI_LowerRange_*"),
    Var("Param_AI_UpperRange_*"),
    Var("Param_AI_LowerBar_*", kExp),
    Var("Param_AI_UpperBar_*", kExp),
    Var("Param_AI_Tag_*"),
    Var("Param_AI_Unit_*"),
    Var("Param_AI_TempUnit_*"),
    Var("Param_AI_Offset_*"),
    Var("Param_AI_DecimalPoint_*", kExp),
    Var("Param_AI_RefJunction_*"),
    Var("Param_AI_RefJunc_Offset_*", kExp),
    Var("Param_AI_ConstRefPT_*"),
    Var("Param_AI_Damping_*", kExp),
    Var("Param_AI_FailMode_*", kExp),
    Var("Param_AI_FailValue_*", kExp),
    Var("Param_AI_Namur_*", kExp),
    Var("Param_AI_OpenCircuit_*", kExp),
    Var("Param_AI_FailDelay_*", kExp),
    Var("Param_AI_AllowReset_*", kExp),
    Var("Param_AI_ResetMinMax_*", kOn | kOnExp),
};
// The entry's channel picks the title, label for channel 0 and label_channel1 for channel 1, and
// fills each *. So Menu_41_1_On shows Param_AI_SignalType_1.
constexpr Family kInputs{.label = "Analog input 1|de|Analogeingang 1",
                         .label_channel1 = "Analog input 2|de|Analogeingang 2",
                         .rows = kInputRows};

// Height and volume unit of a linearising calculated value: Param_HeightUnit_00
// and Param_VolumeUnit_00 for the first, ..._01 for the second.
constexpr Row kLinearisationUnits[] = {
    Var("Param_HeightUnit_0*"),
    Var("Param_VolumeUnit_0*"),
};
// Marks combine like sets: & keeps only what both name, here the Off variant on channel 0, and ~
// in kCalcRows takes the complement.
constexpr Marks kOffChannel0 = kOff & kChannel0;
constexpr Marks kOffChannel1 = kOff & kChannel1;

// The two Group rows carry complementary marks, so every variant and channel places the
// linearisation units exactly once while Linearised holds: after the tag in Menu_43_1_Off and
// after the factor everywhere else. A linearising Menu_43_0_Off thus lists Param_HeightUnit_00 and
// Param_VolumeUnit_00 after Param_Calc_Faktor_0, plus Param_HeightUnit_01 when
// CV2LinearisesDifference holds.
constexpr Row kCalcRows[] = {
    Var("Param_Calc_Type_*"),
    Var("Param_Calc_Tag_*"),
    // Menu_43_1_Off shows the units right after the tag.
    Group(kLinearisationUnits, Linearised, kOffChannel1),
    Var("Param_Calc_Unit_*"),
    Var("Param_Calc_LowerBar_*"),
    Var("Param_Calc_UpperBar_*"),
    Var("Param_Calc_Faktor_*"),
    Group(kLinearisationUnits, Linearised, kAll & ~kOffChannel1),
    // Menu_43_0_Off also offers the second value's height unit when that one
    // linearises a difference.
    Var("Param_HeightUnit_01", kOffChannel0, CV2LinearisesDifference),
    Var("Param_Calc_Offset_*"),
    Var("Param_Calc_DecimalPoint_*", kExp),
    Var("Param_Calc_FailMode_*", kExp),
    Var("Param_Calc_FailValue_*", kExp),
    Var("Param_Calc_LinCount_*"),
    Var("Param_Calc_AllowReset_*", kExp),
    Var("Param_Calc_ResetMinMax_*", kOn | kOnExp),
};
constexpr Family kCalcs{.label = "Calculated value 1|de|Berechneter Wert 1",
                        .label_channel1 = "Calculated value 2|de|Berechneter Wert 2",
                        .rows = kCalcRows};

// Outputs show their source first, and only the two fail settings are expert-only.
constexpr Row kOutputRows[] = {
    Var("Param_AO_Source_*"),
    Var("Param_AO_SignalType_*"),
    Var("Param_AO_LowerRange_*"),
    Var("Param_AO_UpperRange_*"),
    Var("Param_AO_FailMode_*", kExp),
    Var("Param_AO_FailValue_*", kExp),
};
constexpr Family kOutputs{.label = "Analog output 1|de|Analogausgang 1",
                          .label_channel1 = "Analog output 2|de|Analogausgang 2",
                          .rows = kOutputRows};

// Delay, mode and fail mode are expert-only; the other six rows are held by every variant.
constexpr Row kRelayRows[] = {
    Var("Param_Relay_Source_*"),
    Var("Param_Relay_Function_*"),
    Var("Param_Relay_SetPoint_*"),
    Var("Param_Relay_TimeBase_*"),
    Var("Param_Relay_SetPoint2_*"),
    Var("Param_Relay_Hysteresis_*"),
    Var("Param_Relay_Delay_*", kExp),
    Var("Param_Relay_Mode_*", kExp),
    Var("Param_Relay_FailMode_*", kExp),
};
constexpr Family kRelays{.label = "Relay 1|de|Relais 1",
                         .label_channel1 = "Relay 2|de|Relais 2",
                         .rows = kRelayRows};

// Menu_410_Off shows 2 rows, Menu_410_On and Menu_410_Off_Exp 3 each, and Menu_410_On_Exp all 5,
// since Param_Store_Reset is held by that variant alone.
constexpr Row kSystemRows[] = {
    Var("Param_System_AccessCode"),
    Var("Param_WHG"),
    Var("Param_SERVICECODE", kExp),
    Var("Param_Reset", kOn | kOnExp),
    Var("Param_Store_Reset", kOnExp),
};
// Reached both from the setup, through Menu_410_$, and from the expert menu, through
// Menu_410_$_Exp.
constexpr Family kSystem{.label = "System|de|System", .rows = kSystemRows};

constexpr Marks kOnline = kOn | kOnExp;
// The logbook and simulation Subs must keep kOnline. kTreeMenus registers Menu_52 and Menu_53 only
// as _On and _On_Exp, so an Off variant holding them would name Menu_52_Off or Menu_53_Off, which
// are not defined. Device information (Menu_51) is registered in all four variants and stays
// unmarked. Param_Refresh_HW_Config is held by Menu_50_On_Exp alone.
constexpr Row kDiagnosticsRows[] = {
    Var("Param_Curr_FC_Diag", kOnline),
    Var("Param_Curr_FC_Diag_Text", kOnline),
    Var("Param_Curr_FC_Diag_Time", kOnline),
    Var("Param_Last_FC_Diag", kOnline),
    Var("Param_Last_FC_Diag_Text", kOnline),
    Var("Param_Last_FC_Diag_Time", kOnline),
    Var("Param_Op_Hour", kOnline),
    Var("Param_Refresh_HW_Config", kOnExp),
    Sub("Menu_52_$", kOnline),
    Sub("Menu_51_$"),
    Sub("Menu_53_$", kOnline),
};
constexpr Family kDiagnostics{.label = "Diagnostics|de|Diagnose", .rows = kDiagnosticsRows};

constexpr Row kDeviceInformationRows[] = {
    Var("Param_Diag_DeviceTag"),
    Var("Param_Diag_SerialNo"),
    Var("Param_Diag_OrderCode"),
    Var("Param_Diag_OrderIdent"),
    Var("Param_Diag_FWVersion"),
    Var("Param_Diag_ENPVersion"),
};
constexpr Family kDeviceInformation{.label = "Device information|de|Geräteinformation",
                                    .rows = kDeviceInformationRows};

// The three blank-separated names are expanded for each # from 2 to 6, giving 15 items, from
// Param_FC_Diag_2 to Param_FC_Diag_Time_6.
constexpr Row kLogbookRows[] = {
    Steps("Param_FC_Diag_# Param_FC_Diag_Text_# Param_FC_Diag_Time_#", 2, 6),
};
constexpr Family kLogbook{.label = "Diagnostics logbook|de|Diagnose Logbuch", .rows = kLogbookRows};

// The expert menus lead to the _Exp variants of their own work mode.
constexpr Row kExpertRows[] = {
    Var("Param_FC_HW_Options2", kOff),
    Sub("Menu_410_$_Exp"),
    Sub("Menu_62_$_Exp"),
    Sub("Menu_63_$_Exp"),
    Sub("Menu_64_$_Exp"),
    Sub("Menu_50_$_Exp"),
};
// Registered only as Menu_60_On and Menu_60_Off, which the roots lead to. Param_FC_HW_Options2 is
// shown only offline.
constexpr Family kExpert{.label = "Expert|de|Experte", .rows = kExpertRows};

// The same two input menus, under the same condition, as the setup rows, offered through the
// Menu_62 expert entries.
constexpr Row kInputGroupRows[] = {
    Sub("Menu_41_0_$"),
    Sub("Menu_41_1_$", kAll, SecondChannelFitted),
};
constexpr Family kInputGroup{.label = "Input|de|Eingang", .rows = kInputGroupRows};

// Mirrors the setup's output and relay Subs with their fitted-hardware conditions, for the Menu_63
// expert entries.
constexpr Row kOutputGroupRows[] = {
    Sub("Menu_45_0_$"),
    Sub("Menu_45_1_$", kAll, SecondChannelFitted),
    Sub("Menu_47_0_$", kAll, RelaysFitted),
    Sub("Menu_47_1_$", kAll, RelaysFitted),
};
constexpr Family kOutputGroup{.label = "Output|de|Ausgang", .rows = kOutputGroupRows};

// The calculated-value menus as the setup offers them, for the Menu_64 expert entries.
constexpr Row kApplicationRows[] = {
    Sub("Menu_43_0_$"),
    Sub("Menu_43_1_$", kAll, SecondChannelFitted),
};
constexpr Family kApplication{.label = "Application|de|Applikation", .rows = kApplicationRows};

// Each entry gives a registered name, its family, the variant that filters the family's marks and,
// for per-channel families, the channel. Those families have all eight combinations of four
// variants and two channels. Menu_52 and Menu_53 exist only online, and Menu_62 to Menu_64 only as
// _Exp variants.
constexpr MenuDef kTreeMenus[] = {
    {"root_menu_offline", &kRoot, Off},
    {"root_menu_online", &kRoot, On},
    {"Menu_10_On", &kDisplay, On},
    {"Menu_10_Off", &kDisplay, Off},
    {"Menu_40_On", &kSetup, On},
    {"Menu_40_Off", &kSetup, Off},

    {"Menu_41_0_On", &kInputs, On, 0},
    {"Menu_41_1_On", &kInputs, On, 1},
    {"Menu_41_0_Off", &kInputs, Off, 0},
    {"Menu_41_1_Off", &kInputs, Off, 1},
    {"Menu_41_0_On_Exp", &kInputs, OnExp, 0},
    {"Menu_41_1_On_Exp", &kInputs, OnExp, 1},
    {"Menu_41_0_Off_Exp", &kInputs, OffExp, 0},
    {"Menu_41_1_Off_Exp", &kInputs, OffExp, 1},

    {"Menu_43_0_On", &kCalcs, On, 0},
    {"Menu_43_1_On", &kCalcs, On, 1},
    {"Menu_43_0_Off", &kCalcs, Off, 0},
    {"Menu_43_1_Off", &kCalcs, Off, 1},
    {"Menu_43_0_On_Exp", &kCalcs, OnExp, 0},
    {"Menu_43_1_On_Exp", &kCalcs, OnExp, 1},
    {"Menu_43_0_Off_Exp", &kCalcs, OffExp, 0},
    {"Menu_43_1_Off_Exp", &kCalcs, OffExp, 1},

    {"Menu_45_0_On", &kOutputs, On, 0},
    {"Menu_45_1_On", &kOutputs, On, 1},
    {"Menu_45_0_Off", &kOutputs, Off, 0},
    {"Menu_45_1_Off", &kOutputs, Off, 1},
    {"Menu_45_0_On_Exp", &kOutputs, OnExp, 0},
    {"Menu_45_1_On_Exp", &kOutputs, OnExp, 1},
    {"Menu_45_0_Off_Exp", &kOutputs, OffExp, 0},
    {"Menu_45_1_Off_Exp", &kOutputs, OffExp, 1},

    {"Menu_47_0_On", &kRelays, On, 0},
    {"Menu_47_1_On", &kRelays, On, 1},
    {"Menu_47_0_Off", &kRelays, Off, 0},
    {"Menu_47_1_Off", &kRelays, Off, 1},
    {"Menu_47_0_On_Exp", &kRelays, OnExp, 0},
    {"Menu_47_1_On_Exp", &kRelays, OnExp, 1},
    {"Menu_47_0_Off_Exp", &kRelays, OffExp, 0},
    {"Menu_47_1_Off_Exp", &kRelays, OffExp, 1},

    {"Menu_410_On", &kSystem, On},
    {"Menu_410_Off", &kSystem, Off},
    {"Menu_410_On_Exp", &kSystem, OnExp},
    {"Menu_410_Off_Exp", &kSystem, OffExp},

    {"Menu_50_On", &kDiagnostics, On},
    {"Menu_50_Off", &kDiagnostics, Off},
    {"Menu_50_On_Exp", &kDiagnostics, OnExp},
    {"Menu_50_Off_Exp", &kDiagnostics, OffExp},

    {"Menu_51_On", &kDeviceInformation, On},
    {"Menu_51_Off", &kDeviceInformation, Off},
    {"Menu_51_On_Exp", &kDeviceInformation, OnExp},
    {"Menu_51_Off_Exp", &kDeviceInformation, OffExp},

    {"Menu_52_On", &kLogbook, On},
    {"Menu_52_On_Exp", &kLogbook, OnExp},
    {"Menu_53_On", &kSimulation, On},
    {"Menu_53_On_Exp", &kSimulation, OnExp},

    {"Menu_60_On", &kExpert, On},
    {"Menu_60_Off", &kExpert, Off},
    {"Menu_62_On_Exp", &kInputGroup, OnExp},
    {"Menu_62_Off_Exp", &kInputGroup, OffExp},
    {"Menu_63_On_Exp", &kOutputGroup, OnExp},
    {"Menu_63_Off_Exp", &kOutputGroup, OffExp},
    {"Menu_64_On_Exp", &kApplication, OnExp},
    {"Menu_64_Off_Exp", &kApplication, OffExp},
};
// Fails the build when a menu entry names an unregistered item, so a renamed entry shows up at
// compile time.
static_assert(check::EntriesRegistered(kTreeMenus), "a menu entry names no registered item");

}  // namespace

std::span<const MenuDef> TreeMenus() { return kTreeMenus; }

// PartOf takes the array itself as a template argument, in place of the explicit Compile call that
// the transfer part makes.
program::Part TreeProgram() { return program::PartOf<kTreeMenus>(); }

}  // namespace quendal::menus
