#include "module/routines.h"

namespace quendal::variables {

bool ComputeAttrs(int, hostmodel::Kernel&, hostmodel::ComponentModel&,
                  hostmodel::Ptr<hostmodel::DDVariable>&) {
  return false;
}

}  // namespace quendal::variables
