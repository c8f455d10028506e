#pragma once
// The simulation switches: a topic of the diagnostics tree and a menu of
// their own.
#include "menus/model.h"

namespace quendal::menus {

inline constexpr Row kSimulationRows[] = {
    Var("Param_Diag_SimuAO1"),
    Var("Param_Diag_SimuAO2"),
    Var("Param_Diag_SimuRelay1"),
    Var("Param_Diag_SimuRelay2"),
};
inline constexpr Family kSimulation{.label = "Simulation|de|Simulation", .rows = kSimulationRows};

}  // namespace quendal::menus
