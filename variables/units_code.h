#pragma once
// The engineering unit codes of the HART common tables, in the order they
// are added (variables/code_tables_units.cpp).
#include <cstddef>

#include "variables/model.h"

namespace quendal::variables {

inline constexpr std::size_t kUnitsCodeCount = 174;
extern const EnumEntry kUnitsCodeEntries[kUnitsCodeCount];

}  // namespace quendal::variables
