#include "module/routines.h"

namespace quendal::menus {

bool Compute(int, hostmodel::Kernel&, hostmodel::ComponentModel&, hostmodel::Ptr<hostmodel::DDMenu>&) {
  return false;
}

}  // namespace quendal::menus
