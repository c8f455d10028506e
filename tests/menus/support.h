#pragma once
// Computing one menu on the reference host and reading its entries back.
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fixture.h"

namespace menus_test {

using Sets = std::vector<std::pair<std::string, host::Variant>>;

inline void Apply(host::Host& h, const Sets& sets) {
  for (const auto& [name, value] : sets) h.SetValue(name, value);
}

// The names of the menu's entries, in list order.
inline std::vector<std::string> Entries(host::Host& h, const std::string& menu) {
  std::vector<std::string> names;
  auto computed = h.ComputeMenu(menu);
  auto* list = dynamic_cast<host::MenuItemList*>(computed->items.get());
  if (list == nullptr) return names;
  for (const auto& p : list->paths) {
    names.push_back(static_cast<host::RefPath*>(p.get())->refs.at(0)->Name());
  }
  return names;
}

inline bool Holds(const std::vector<std::string>& names, const std::string& name) {
  for (const auto& n : names) {
    if (n == name) return true;
  }
  return false;
}

}  // namespace menus_test
