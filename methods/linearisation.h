#pragma once
// The two linearisation tables of 32 points: where each point's X and Y sit
// in the device, and how many points a table holds.
#include <array>
#include <cstdint>

#include "methods/run.h"

namespace quendal::methods {

inline constexpr int kTablePoints = 32;

// Points 1 to 32 of one axis of tables 0 and 1 (Param_Calc_LinX_<n>_<t>),
// found while compiling.
using Points = std::array<std::array<Parameter, kTablePoints>, 2>;
constexpr Points PointsOf(std::string_view axis) {
  Points points{};
  for (int t = 0; t < 2; ++t) {
    for (int n = 1; n <= kTablePoints; ++n) {
      const char number[2] = {static_cast<char>(n < 10 ? '0' + n : '0' + n / 10),
                              static_cast<char>('0' + n % 10)};
      const char table = static_cast<char>('0' + t);
      const int position = catalog::FindVariable(
          {"Param_Calc_Lin", axis, "_", std::string_view(number, n < 10 ? 1 : 2), "_",
           std::string_view(&table, 1)});
      if (position < 0) catalog::NameNotInItemList();
      points[static_cast<std::size_t>(t)][static_cast<std::size_t>(n - 1)] = Parameter::At(position);
    }
  }
  return points;
}
inline constexpr Points kXPoints = PointsOf("X");
inline constexpr Points kYPoints = PointsOf("Y");

// The table ends before its first point from point 2 on whose X and Y are
// both 0; a table without such a point uses all 32. (A table whose point 2 is
// (0, 0) therefore counts 1, below the device's lower limit of 2.)
inline std::int16_t PointCount(Run& run, int t) {
  for (int n = 2; n <= kTablePoints; ++n) {
    const double x = run.Float(kXPoints[static_cast<std::size_t>(t)][static_cast<std::size_t>(n - 1)]);
    const double y = run.Float(kYPoints[static_cast<std::size_t>(t)][static_cast<std::size_t>(n - 1)]);
    if (x == 0 && y == 0) return static_cast<std::int16_t>(n - 1);
  }
  return kTablePoints;
}

}  // namespace quendal::methods
