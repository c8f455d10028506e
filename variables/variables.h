#pragma once
// The variables' entry points, by registration position: the attribute and
// validity routines of a variable and the arrays of variables. Each answers
// false for a position it holds nothing for.
#include "hostmodel/kernel.h"

namespace quendal::variables {

bool ComputeAttrs(int position, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                  hostmodel::Ptr<hostmodel::DDVariable>& obj);
bool ApplyValidity(int position, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                   hostmodel::DDVariable& obj);
// The parameter-index map and the points of the two linearisation tables.
bool ComputeArray(int position, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                  hostmodel::Ptr<hostmodel::DDArray>& obj);

}  // namespace quendal::variables
