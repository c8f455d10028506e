#pragma once
// Every item of the device description by kind, in registration order, as
// catalog/items.def lists them. The order is also the order of the dispatch
// tables, and the sizes are the counts of each kind.
#include <array>
#include <string_view>

namespace quendal::catalog {

inline constexpr auto kVariableNames = std::to_array<std::string_view>({
#define QUENDAL_VARIABLE(name) #name,
#include "catalog/items.def"
});
inline constexpr auto kCommandNames = std::to_array<std::string_view>({
#define QUENDAL_COMMAND(name) #name,
#include "catalog/items.def"
});
inline constexpr auto kMenuNames = std::to_array<std::string_view>({
#define QUENDAL_MENU(name) #name,
#include "catalog/items.def"
});
inline constexpr auto kMethodNames = std::to_array<std::string_view>({
#define QUENDAL_METHOD(name) #name,
#include "catalog/items.def"
});
inline constexpr auto kArrayNames = std::to_array<std::string_view>({
#define QUENDAL_ARRAY(name) #name,
#include "catalog/items.def"
});
inline constexpr auto kCollectionNames = std::to_array<std::string_view>({
#define QUENDAL_COLLECTION(name) #name,
#include "catalog/items.def"
});

// Whether a table's rows stand under the names, and in the order, that
// registered them; each table checks itself with it while compiling.
template <class Rows, std::size_t N>
constexpr bool InRegistrationOrder(const Rows& rows, const std::array<std::string_view, N>& names) {
  if (std::size(rows) != N) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (rows[i].name != names[i]) return false;
  }
  return true;
}

}  // namespace quendal::catalog
