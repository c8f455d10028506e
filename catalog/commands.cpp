#include "module/routines.h"

namespace quendal::catalog {

bool ComputeCommand(int, hostmodel::Kernel&, hostmodel::ComponentModel&,
                    hostmodel::Ptr<hostmodel::DDCommand>&) {
  return false;
}

}  // namespace quendal::catalog
