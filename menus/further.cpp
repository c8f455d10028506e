// The standard views the host offers by number, the linearisation menus that
// the collections name, and the menus reached from no tree.
#include "menus/check.h"
#include "menus/program.h"
#include "menus/model.h"
#include "menus/simulation.h"

namespace quendal::menus {
namespace {

constexpr Row kObserveRows[] = {
    Var("Param_ActAI1"), Var("Param_ActAI2"), Var("Param_ActM1"),  Var("Param_ActM2"),
    Var("Param_MinAI1"), Var("Param_MaxAI1"), Var("Param_MinAI2"), Var("Param_MaxAI2"),
    Var("Param_MinM1"),  Var("Param_MaxM1"),  Var("Param_MinM2"),  Var("Param_MaxM2"),
};
constexpr Family kObserve{.label = "Dynamic Variables|de|Beobachten", .rows = kObserveRows};

constexpr Row kTrendRows[] = {
    Var("Param_ActAI1"),
    Var("Param_ActAI2"),
    Var("Param_ActM1"),
    Var("Param_ActM2"),
};
constexpr Family kTrend{.label = "Process Trend|de|Trenddarstellung", .rows = kTrendRows};

constexpr Row kDiagnosisRows[] = {Sub("Menu_50_On")};
constexpr Family kDiagnosis{.label = "Diagnosis|de|Diagnose", .rows = kDiagnosisRows};

// A linearisation table with its units, the transfer methods and the 32
// points as x/y pairs.
constexpr Row kLinearisationRows[] = {
    Var("Param_AI_Unit_*"),
    Var("Param_Calc_Unit_*"),
    Var("LevelTankDescription_LOCAL_0*"),
    Method("ReadTableFromDevice_0*"),
    Method("WriteTableToDevice_0*"),
    Steps("Param_Calc_LinX_#_* Param_Calc_LinY_#_*", 1, 32),
};
constexpr Family kLinearisation{.label = "LinMenu_00_00",
                                .label_channel1 = "LinMenu_01_00",
                                .rows = kLinearisationRows};

constexpr Row kResetRows[] = {Var("Param_Reset")};
constexpr Family kReset{.label = "Reset|de|Zurücksetzen", .rows = kResetRows};

constexpr Row kLockRows[] = {Var("Param_System_AccessCode"), Var("Param_WHG")};
constexpr Family kLock{.label = "Lock/Unlock|de|Sperren/Freigeben", .rows = kLockRows};

// The measured values; its label is the model's short name, in every language.
constexpr Row kMeasuredValueRows[] = {
    Var("Param_ActAI1"), Var("Param_ActAI2"), Var("Param_ActM1"),
    Var("Param_ActM2"),  Var("Param_ActStatusAmpel"),
};
constexpr Family kMeasuredValues{.label = "Quendal", .rows = kMeasuredValueRows};

constexpr MenuDef kFurtherMenus[] = {
    {"observe_menu", &kObserve},
    {"trend_menu", &kTrend},
    {"diagnosis_menu", &kDiagnosis},
    {"simulation_menu", &kSimulation},
    {"LinMenu_00_00", &kLinearisation, Variant::On, 0},
    {"LinMenu_01_00", &kLinearisation, Variant::On, 1},
    {"reset_menu", &kReset},
    {"lock_unlock_menu", &kLock},
    {"MesswerteTemplate", &kMeasuredValues},
};
static_assert(check::EntriesRegistered(kFurtherMenus), "a menu entry names no registered item");

}  // namespace

std::span<const MenuDef> FurtherMenus() { return kFurtherMenus; }

program::Part FurtherProgram() { return program::PartOf<kFurtherMenus>(); }

}  // namespace quendal::menus
