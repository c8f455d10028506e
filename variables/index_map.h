#pragma once
// The device parameter indexes, from the variables' rows: under each index
// commands 170 and 171 read and write the parameter of this variable.
// Ascending index; the lowest four bits select the channel, the top four the
// parameter group. Built and checked while the module is compiled.
#include <array>
#include <cstdint>
#include <string_view>

#include "variables/catalogue.h"

namespace quendal::variables {

struct IndexedParameter {
  std::uint16_t index;
  std::string_view variable;
  catalog::VariableName name;  // the same variable, by its registration position
};

constexpr std::size_t CountIndexed() {
  std::size_t n = 0;
  for (const VarDef* row : kRowsByPosition) n += row->index != kNoIndex;
  return n;
}

// Deliberately not constexpr: reaching one while compiling stops the build.
void TwoVariablesUnderOneIndex();

constexpr auto SortedByIndex() {
  std::array<IndexedParameter, CountIndexed()> map{};
  std::size_t n = 0;
  for (const VarDef* row : kRowsByPosition) {
    if (row->index == kNoIndex) continue;
    IndexedParameter p{static_cast<std::uint16_t>(row->index), row->name.text(), row->name};
    std::size_t i = n++;
    for (; i > 0 && map[i - 1].index > p.index; --i) map[i] = map[i - 1];
    map[i] = p;
  }
  for (std::size_t i = 1; i < map.size(); ++i) {
    if (map[i - 1].index == map[i].index) TwoVariablesUnderOneIndex();
  }
  return map;
}

inline constexpr auto kParameterIndexes = SortedByIndex();

// The variable of a parameter index, or "" when the index selects none.
constexpr std::string_view VariableOfIndex(std::int64_t index) {
  std::size_t lo = 0, hi = kParameterIndexes.size();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (kParameterIndexes[mid].index < index) lo = mid + 1; else hi = mid;
  }
  return lo < kParameterIndexes.size() && kParameterIndexes[lo].index == index
             ? kParameterIndexes[lo].variable
             : std::string_view{};
}

}  // namespace quendal::variables
