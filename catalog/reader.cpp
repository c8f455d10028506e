/*
 * Reads a registered variable through the host: each read makes a new item reference from the
 * variable's kept name text and fetches the variable from the kernel.
 */
#include "catalog/reader.h"

#include "catalog/texts.h"

namespace quendal::catalog {

hostmodel::Ptr<hostmodel::DDVariable> Reader::Get(VariableName name) {
  auto ref = model_.Factory().NewItemRef();
  ref->Set(catalog::Text(name), hostmodel::ItemKind::Variable);
  return kernel_.GetVariable(std::move(ref));
}

hostmodel::Variant Reader::Value(VariableName name) { return Get(name)->Value(); }

std::string Reader::Text(VariableName name) {
  return Get(name)->AsItem()->AsVariable()->Value().AsText();
}

std::string Reader::EnumDescription(VariableName name, std::int32_t value) {
  auto entry = Get(name)->AsItem()->AsVariable()->TypeSpec()->EnumValue(value);
  // An enumeration without entry `value` gives the empty text, not an error.
  return entry ? entry->Description() : std::string();
}

}  // namespace quendal::catalog
