#pragma once
// The routines of the catalogue's own items, by registration position: the
// four commands and the collections of the linearisation tables. Each
// answers false for a position it holds nothing for.
#include "hostmodel/kernel.h"

namespace quendal::catalog {

bool ComputeCommand(int position, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                    hostmodel::Ptr<hostmodel::DDCommand>& obj);
bool ComputeCollection(int position, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                       hostmodel::Ptr<hostmodel::DDCollection>& obj);

}  // namespace quendal::catalog
