#pragma once
// The variable catalogue: every part contributes its rows; a row is found by
// the variable's registration position.
#include <span>

#include "variables/model.h"

namespace quendal::variables {

// Identification, diagnostics, system, display, live values, min/max memories.
std::span<const VarDef> DeviceParameterRows();
// Analog inputs, calculated values, linearisation points, outputs and relays.
std::span<const VarDef> ChannelRows();
// HART universal variables, code tables and module-local variables.
std::span<const VarDef> HartAndLocalRows();

// The row of the variable at this registration position, or nullptr.
const VarDef* FindRow(int index);

}  // namespace quendal::variables
