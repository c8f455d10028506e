// The value arrays: the parameter-index map and the points of the two
// linearisation tables. Each computation installs a new element list.
#include <string>

#include "catalog/index_map.h"
#include "catalog/names.h"
#include "module/routines.h"

namespace quendal::catalog {
namespace {

using hostmodel::ItemKind;
using hostmodel::Ptr;

constexpr int kTablePoints = 32;

class ElementWriter {
 public:
  ElementWriter(hostmodel::ComponentModel& model, hostmodel::DDArray& array)
      : factory_(model.Factory()), array_(array) {
    array_.SetElements(factory_.NewArrayElementList());
  }

  // Appends the element `index` that stands for `variable`.
  void Add(std::int32_t index, const std::string& variable) {
    auto element = factory_.NewArrayElement();
    element->SetIndex(index);
    auto ref = factory_.NewItemRef();
    ref->Set(variable, ItemKind::Variable);
    element->SetRef(ref);
    element->SetDescription("");
    element->SetHelp("");
    array_.Elements()->Add(element, 0, 0);
  }

 private:
  hostmodel::ObjectFactory& factory_;
  hostmodel::DDArray& array_;
};

void ParameterIndexMap(ElementWriter& out) {
  for (const auto& p : kParameterIndexes) out.Add(p.index, std::string(p.variable));
}

// Element k is point k + 1 of one coordinate of one table:
// Param_Calc_LinX_<k+1>_<table> or Param_Calc_LinY_<k+1>_<table>.
template <char Axis, int Table>
void TablePoints(ElementWriter& out) {
  for (int k = 0; k < kTablePoints; ++k) {
    out.Add(k, std::string("Param_Calc_Lin") + Axis + "_" + std::to_string(k + 1) + "_" +
                   std::to_string(Table));
  }
}

struct ArrayDef {
  std::string_view name;
  void (*fill)(ElementWriter&);
};

constexpr ArrayDef kArrays[] = {
    {"variable_array_val", &ParameterIndexMap}, {"XValue_00_00", &TablePoints<'X', 0>},
    {"YValue_00_00", &TablePoints<'Y', 0>},     {"XValue_01_00", &TablePoints<'X', 1>},
    {"YValue_01_00", &TablePoints<'Y', 1>},
};

constexpr bool InRegistrationOrder() {
  if (std::size(kArrays) != kArrayNames.size()) return false;
  for (std::size_t i = 0; i < kArrayNames.size(); ++i) {
    if (kArrays[i].name != kArrayNames[i]) return false;
  }
  return true;
}
static_assert(InRegistrationOrder());

}  // namespace

bool ComputeArray(int index, hostmodel::Kernel&, hostmodel::ComponentModel& model,
                  hostmodel::Ptr<hostmodel::DDArray>& obj) {
  if (index < 0 || static_cast<std::size_t>(index) >= std::size(kArrays)) return false;
  ElementWriter out(model, *obj);
  kArrays[index].fill(out);
  return true;
}

}  // namespace quendal::catalog
