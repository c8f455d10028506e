#include "module/routines.h"

namespace quendal::methods {

bool ComputeAttrs(int, hostmodel::Kernel&, hostmodel::ComponentModel&,
                  hostmodel::Ptr<hostmodel::DDMethod>&) {
  return false;
}

bool ApplyValidity(int, hostmodel::Kernel&, hostmodel::ComponentModel&,
                   hostmodel::Ptr<hostmodel::DDMethod>&) {
  return false;
}

void ExecuteBody(hostmodel::Kernel&, hostmodel::ComponentModel&, const std::string&,
                 hostmodel::Ptr<hostmodel::DDMethod>&, hostmodel::VBool&) {}

}  // namespace quendal::methods
