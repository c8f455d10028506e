#include "module/routines.h"

namespace quendal::catalog {

bool ComputeArray(int, hostmodel::Kernel&, hostmodel::ComponentModel&,
                  hostmodel::Ptr<hostmodel::DDArray>&) {
  return false;
}

bool ComputeCollection(int, hostmodel::Kernel&, hostmodel::ComponentModel&,
                       hostmodel::Ptr<hostmodel::DDCollection>&) {
  return false;
}

}  // namespace quendal::catalog
