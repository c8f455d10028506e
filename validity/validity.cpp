#include "module/routines.h"

namespace quendal::validity {

bool Apply(int, hostmodel::Kernel&, hostmodel::ComponentModel&, hostmodel::DDVariable&) {
  return false;
}

}  // namespace quendal::validity
