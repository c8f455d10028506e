#pragma once
// The device parameter indexes under their former place. The map is made
// from the variables' rows (variables/index_map.h); this header only keeps
// the callers outside the module compiling until they learn the indexes
// through the items the module registers. No module code includes it.
#include "variables/index_map.h"

namespace quendal::catalog {
using variables::IndexedParameter;
using variables::kParameterIndexes;
using variables::VariableOfIndex;
}  // namespace quendal::catalog
