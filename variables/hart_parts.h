#pragma once
// The parts of the HART and module-local catalogue; hart.cpp joins them.
#include <span>

#include "variables/model.h"

namespace quendal::variables {

// Identity data of command 0, tag, descriptor, date, response code, device status.
std::span<const VarDef> HartUniversalRows();
// The sixteen code tables of the HART common tables.
std::span<const VarDef> CodeTableRows();
// Reserved and bookkeeping variables, unit texts of outputs and relays.
std::span<const VarDef> LocalRows();
// Tank linearisation and table tool variables.
std::span<const VarDef> TableToolRows();

// The engineering unit codes, in the order they are added.
inline constexpr std::size_t kUnitsCodeCount = 174;
extern const EnumEntry kUnitsCodeEntries[kUnitsCodeCount];

}  // namespace quendal::variables
