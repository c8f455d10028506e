#include "catalog/reader.h"

namespace quendal::catalog {

hostmodel::Ptr<hostmodel::DDVariable> Reader::Get(std::string_view name) {
  auto ref = model_.Factory().NewItemRef();
  ref->Set(std::string(name), hostmodel::ItemKind::Variable);
  return kernel_.GetVariable(ref);
}

hostmodel::Variant Reader::Value(std::string_view name) { return Get(name)->Value(); }

std::string Reader::Text(std::string_view name) {
  return Get(name)->AsItem()->AsVariable()->Value().AsText();
}

std::string Reader::EnumDescription(std::string_view name, std::int32_t value) {
  auto entry = Get(name)->AsItem()->AsVariable()->TypeSpec()->EnumValue(value);
  return entry ? entry->Description() : std::string();
}

}  // namespace quendal::catalog
