#include <array>

#include "catalog/registry.h"
#include "module/routines.h"
#include "variables/catalog.h"
#include "variables/interpreter.h"

namespace quendal::variables {
namespace {

// Rows by registration position, gathered once from every part.
const std::array<const VarDef*, catalog::kVariableNames.size()>& RowsByIndex() {
  static const auto table = [] {
    std::array<const VarDef*, catalog::kVariableNames.size()> t{};
    for (auto part : {DeviceParameterRows(), ChannelRows(), HartAndLocalRows()}) {
      for (const auto& row : part) {
        int i = catalog::kVariables.Find(row.name);
        if (i >= 0) t[static_cast<std::size_t>(i)] = &row;
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

const VarDef* FindRow(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= catalog::kVariableNames.size()) return nullptr;
  return RowsByIndex()[static_cast<std::size_t>(index)];
}

bool ComputeAttrs(int index, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                  hostmodel::Ptr<hostmodel::DDVariable>& obj) {
  const VarDef* row = FindRow(index);
  if (row == nullptr) return false;
  Compute(*row, index, kernel, model, *obj);
  return true;
}

}  // namespace quendal::variables
