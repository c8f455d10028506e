// Device parameters that belong to no channel: identification, diagnostics,
// operating hours, simulation, system settings, display, live values and
// the minimum/maximum memories. The rows live in two files; the catalogue
// sees them as one list.
#include <vector>

#include "variables/catalog.h"
#include "variables/device_params.h"

namespace quendal::variables {

std::span<const VarDef> DeviceParameterRows() {
  static const std::vector<VarDef> rows = [] {
    std::vector<VarDef> all;
    for (auto part : {SystemParameterRows(), DisplayParameterRows()}) {
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  }();
  return rows;
}

}  // namespace quendal::variables
