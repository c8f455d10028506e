// The variables' attribute and validity routines, found by registration
// position in the rows joined while compiling.
#include "variables/variables.h"

#include "variables/catalogue.h"
#include "variables/interpreter.h"

namespace quendal::variables {
namespace {

// Guards both position-indexed tables, so a negative or too-large position gives nullptr and never
// indexes past them.
const VarDef* RowAt(int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= kVariableCount) return nullptr;
  return kRowsByPosition[static_cast<std::size_t>(position)];
}

}  // namespace

bool ComputeAttrs(int position, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                  hostmodel::Ptr<hostmodel::DDVariable>& obj) {
  const VarDef* row = RowAt(position);
  if (row == nullptr) return false;
  // The same position picks the row and its actions, so kRowsByPosition and kActionsByPosition
  // must stay in matching order.
  Compute(*row, kActionsByPosition[static_cast<std::size_t>(position)], kernel, model, *obj);
  return true;
}

bool ApplyValidity(int position, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                   hostmodel::DDVariable& obj) {
  const VarDef* row = RowAt(position);
  if (row == nullptr) return false;
  // Only the row's validity data is used here, not its actions.
  validity::Apply(row->validity, kernel, model, obj);
  return true;
}

}  // namespace quendal::variables
