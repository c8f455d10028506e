#pragma once
// The menu routine, by registration position; false for a position it holds
// no menu for.
#include "hostmodel/kernel.h"

namespace quendal::menus {

bool Compute(int position, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
             hostmodel::Ptr<hostmodel::DDMenu>& obj);

}  // namespace quendal::menus
