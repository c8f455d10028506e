#pragma once
// The names of a steps row.
#include <string_view>

namespace quendal::menus {

// A steps row names several items in one text, separated by blanks: calls
// f(name) for each in turn, stopping at the first that returns false.
template <typename F>
constexpr bool EachName(std::string_view names, F f) {
  while (!names.empty()) {
    const auto blank = names.find(' ');
    if (!f(names.substr(0, blank))) return false;
    names = blank == std::string_view::npos ? std::string_view() : names.substr(blank + 1);
  }
  return true;
}

}  // namespace quendal::menus
