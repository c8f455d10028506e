// The value arrays: the parameter-index map and the points of the two
// linearisation tables. Each computation installs a new element list.
#include <iterator>
#include <string>

#include "catalog/texts.h"
#include "catalog/items.h"
#include "variables/index_map.h"
#include "variables/variables.h"

namespace quendal::variables {
namespace {

using hostmodel::ItemKind;
using hostmodel::Ptr;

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
    element->SetRef(std::move(ref));
    element->SetDescription(catalog::EmptyText());
    element->SetHelp(catalog::EmptyText());
    array_.Elements()->Add(std::move(element), 0, 0);
  }

 private:
  hostmodel::ObjectFactory& factory_;
  hostmodel::DDArray& array_;
};

void ParameterIndexMap(ElementWriter& out) {
  for (const auto& p : kParameterIndexes) out.Add(p.index, catalog::Text(p.name));
}

// Element k is point k + 1 of one coordinate of one table:
// Param_Calc_LinX_<k+1>_<table> or Param_Calc_LinY_<k+1>_<table>.
template <int Axis, int Table>
void TablePoints(ElementWriter& out) {
  for (int k = 0; k < channels::points::kPoints; ++k) {
    out.Add(k, catalog::Text(channels::points::RowOf(Axis, k + 1, Table).name));
  }
}

struct ArrayDef {
  std::string_view name;
  void (*fill)(ElementWriter&);
};

constexpr ArrayDef kArrays[] = {
    {"variable_array_val", &ParameterIndexMap}, {"XValue_00_00", &TablePoints<0, 0>},
    {"YValue_00_00", &TablePoints<1, 0>},     {"XValue_01_00", &TablePoints<0, 1>},
    {"YValue_01_00", &TablePoints<1, 1>},
};

static_assert(catalog::InRegistrationOrder(kArrays, catalog::kArrayNames));

}  // namespace

bool ComputeArray(int index, hostmodel::Kernel&, hostmodel::ComponentModel& model,
                  hostmodel::Ptr<hostmodel::DDArray>& obj) {
  if (index < 0 || static_cast<std::size_t>(index) >= std::size(kArrays)) return false;
  ElementWriter out(model, *obj);
  kArrays[index].fill(out);
  return true;
}

}  // namespace quendal::variables
