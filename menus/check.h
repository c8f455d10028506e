#pragma once
// The menus' entries checked while the module is compiled: every name a
// menu can hold, in every variant and for every channel, whatever the
// conditions, is a registered item of its kind. Each part of the catalogue
// asserts it for its own menus.
#include <span>
#include <string_view>

#include "catalog/items.h"
#include "menus/model.h"
#include "menus/step_names.h"

namespace quendal::menus::check {

inline constexpr std::string_view kSuffix[] = {"On", "Off", "On_Exp", "Off_Exp"};

// Hands the pieces of a name template to `put`: '*' is the channel index,
// '$' the variant's suffix (On, Off, On_Exp, Off_Exp), '#' the step number.
template <class Put>
constexpr void Instantiate(std::string_view pattern, Variant variant, int n, int step, Put put) {
  for (const char& c : pattern) {
    const char digits[3] = {static_cast<char>('0' + step / 10), static_cast<char>('0' + step % 10),
                            static_cast<char>('0' + n)};
    switch (c) {
      case '*': put(std::string_view(digits + 2, 1)); break;
      case '$': put(kSuffix[static_cast<int>(variant)]); break;
      case '#': put(step >= 10 ? std::string_view(digits, 2) : std::string_view(digits + 1, 1)); break;
      default: put(std::string_view(&c, 1));
    }
  }
}

// The entry's name for one instance and step, looked up in its kind's list.
constexpr bool Registered(std::string_view pattern, hostmodel::ItemKind kind, const MenuDef& menu,
                          int n, int step) {
  char text[96]{};
  std::size_t size = 0;
  Instantiate(pattern, menu.variant, n, step, [&](std::string_view part) {
    for (char c : part) {
      if (size < sizeof text) text[size++] = c;
    }
  });
  const std::string_view name(text, size);
  switch (kind) {
    case hostmodel::ItemKind::Variable: return catalog::kVariables.Find(name) >= 0;
    case hostmodel::ItemKind::Menu: return catalog::kMenus.Find(name) >= 0;
    case hostmodel::ItemKind::Method: return catalog::kMethods.Find(name) >= 0;
    default: return false;
  }
}

constexpr bool RowsRegistered(std::span<const Row> rows, const MenuDef& menu, int n) {
  const Marks instance = MarkOf(menu.variant, n);
  for (const Row& row : rows) {
    if ((row.marks & instance) == 0) continue;
    switch (row.shape) {
      case Row::Shape::Entry:
        if (!Registered(row.name, row.kind, menu, n, 0)) return false;
        break;
      case Row::Shape::Steps:
        for (int step = row.first; step <= row.last; ++step) {
          const bool all = EachName(row.name, [&](std::string_view name) {
            return Registered(name, row.kind, menu, n, step);
          });
          if (!all) return false;
        }
        break;
      case Row::Shape::Group:
        if (!RowsRegistered(row.group, menu, n)) return false;
        break;
      case Row::Shape::EachChannel:
        for (int channel : {0, 1}) {
          if (!RowsRegistered(row.group, menu, channel)) return false;
        }
        break;
    }
  }
  return true;
}

// True when every entry of every menu names a registered item.
constexpr bool EntriesRegistered(std::span<const MenuDef> menus) {
  for (const MenuDef& menu : menus) {
    if (!menu.name.registered() || !RowsRegistered(menu.family->rows, menu, menu.channel)) {
      return false;
    }
  }
  return true;
}

}  // namespace quendal::menus::check
