#pragma once
// Reading other variables through the host, anew for every test. The
// variables are registered names, so their texts are made once.
#include <string>
#include <string_view>

#include "catalog/items.h"
#include "hostmodel/kernel.h"

namespace quendal::catalog {

class Reader {
 public:
  Reader(hostmodel::Kernel& kernel, hostmodel::ComponentModel& model)
      : kernel_(kernel), model_(model) {}

  // New reference, DDItemRef.Set(name, 0), Kernel.GetVariable, DDVariable.Value.
  hostmodel::Variant Value(VariableName name);
  // The value compared numerically (an empty value counts as 0).
  double Number(VariableName name) { return Value(name).AsDouble(); }
  // The value masked with `bits` is not 0.
  bool AnyBit(VariableName name, std::int64_t bits) { return (Value(name).AsInt() & bits) != 0; }
  // The text of a string variable, read through its generic view
  // (GetVariable, AsItem, AsVariable, Value).
  std::string Text(VariableName name);
  // The description of entry `value` of another variable's enumeration
  // (GetVariable, AsItem, AsVariable, TypeSpec, EnumValue, Description).
  std::string EnumDescription(VariableName name, std::int32_t value);

  hostmodel::ObjectFactory& factory() { return model_.Factory(); }
  hostmodel::Kernel& kernel() { return kernel_; }
  hostmodel::ComponentModel& model() { return model_; }

 private:
  hostmodel::Ptr<hostmodel::DDVariable> Get(VariableName name);
  hostmodel::Kernel& kernel_;
  hostmodel::ComponentModel& model_;
};

using Predicate = bool (*)(Reader&);

}  // namespace quendal::catalog
