#pragma once
// Fills a host variable object from its row, in the order of the row's shape.
#include "variables/model.h"

namespace quendal::variables {

// The row's validity rule first, then its attributes; `actions` are the
// row's action lists with their methods found.
void Compute(const VarDef& def, const RowActions& actions, hostmodel::Kernel& kernel,
             hostmodel::ComponentModel& model,
             hostmodel::DDVariable& obj);

// The two shared clearing routines.
void ClearClassFlags(hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                     hostmodel::DDVariableClass& flags);
void ClearHandling(hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                   hostmodel::DDVariable& obj);

}  // namespace quendal::variables
