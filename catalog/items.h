#pragma once
// The registered items by kind: name lookups for the dispatch, and item
// names checked when the module is built. A row, a menu entry or a method
// step that names an item the list does not hold does not compile.
#include <initializer_list>
#include <string_view>

#include "catalog/name_index.h"
#include "catalog/names.h"

namespace quendal::catalog {

inline constexpr NameIndex kVariables{kVariableNames};
inline constexpr NameIndex kCommands{kCommandNames};
inline constexpr NameIndex kMenus{kMenuNames};
inline constexpr NameIndex kMethods{kMethodNames};
inline constexpr NameIndex kArrays{kArrayNames};
inline constexpr NameIndex kCollections{kCollectionNames};

// Deliberately not constexpr: reaching it while the module is compiled stops
// the build at the name that catalog/items.def does not hold.
void NameNotInItemList();

// The registration position of a name of one kind, fixed when compiled.
template <const auto& Index>
class ItemName {
 public:
  constexpr ItemName() = default;
  consteval ItemName(const char* text) : ItemName(std::string_view(text)) {}
  consteval ItemName(std::string_view text) : position_(Index.Find(text)) {
    if (position_ < 0) NameNotInItemList();
  }
  // The name at a position already known to be registered.
  static constexpr ItemName AtPosition(int position) {
    ItemName name;
    name.position_ = position;
    return name;
  }

  constexpr int position() const { return position_; }
  constexpr bool registered() const { return position_ >= 0; }
  constexpr std::string_view text() const {
    return position_ >= 0 ? Index.Name(static_cast<std::size_t>(position_)) : std::string_view{};
  }
  constexpr operator std::string_view() const { return text(); }

 private:
  int position_ = -1;
};

using VariableName = ItemName<kVariables>;
using MenuName = ItemName<kMenus>;
using MethodName = ItemName<kMethods>;
using ArrayName = ItemName<kArrays>;
using CollectionName = ItemName<kCollections>;
using CommandName = ItemName<kCommands>;

// The position of a name made of pieces (a channel's prefix, member and
// suffix), found while compiling; -1 when not registered.
template <std::size_t N>
constexpr int FindJoined(const NameIndex<N>& index, std::initializer_list<std::string_view> parts) {
  char text[96]{};
  std::size_t n = 0;
  for (std::string_view part : parts) {
    for (char ch : part) {
      if (n == sizeof text) return -1;
      text[n++] = ch;
    }
  }
  return index.Find(std::string_view(text, n));
}
constexpr int FindVariable(std::initializer_list<std::string_view> parts) {
  return FindJoined(kVariables, parts);
}
constexpr int FindMethod(std::initializer_list<std::string_view> parts) {
  return FindJoined(kMethods, parts);
}

}  // namespace quendal::catalog
