// HART universal variables, HART code tables and the module-local variables.
#include <vector>

#include "variables/catalog.h"
#include "variables/hart_parts.h"

namespace quendal::variables {

std::span<const VarDef> HartAndLocalRows() {
  static const std::vector<VarDef> rows = [] {
    std::vector<VarDef> all;
    for (auto part : {HartUniversalRows(), CodeTableRows(), LocalRows(), TableToolRows()}) {
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  }();
  return rows;
}

}  // namespace quendal::variables
