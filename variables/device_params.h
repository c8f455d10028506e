#pragma once
// The device parameters that belong to no channel, in two files of rows.
#include <span>

#include "variables/model.h"

namespace quendal::variables {

// Identification, diagnostic memory, operating hours, simulation, system settings.
std::span<const VarDef> SystemParameterRows();
// Display settings, live values, minimum/maximum memories and their resets.
std::span<const VarDef> DisplayParameterRows();

}  // namespace quendal::variables
