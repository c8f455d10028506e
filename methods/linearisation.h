#pragma once
// The two linearisation tables of 32 points: where each point's X and Y sit
// in the device, and how many points a table holds.
#include <cstdint>
#include <string>

#include "methods/run.h"

namespace quendal::methods {

inline constexpr int kTablePoints = 32;

// Point n (1 to 32) of table t (0 or 1); the channel sits in the lowest bits.
constexpr std::int32_t XIndex(int n, int t) { return 13888 + 16 * (n - 1) + t; }
constexpr std::int32_t YIndex(int n, int t) { return 15488 + 16 * (n - 1) + t; }

inline std::string XName(int n, int t) {
  return "Param_Calc_LinX_" + std::to_string(n) + "_" + std::to_string(t);
}
inline std::string YName(int n, int t) {
  return "Param_Calc_LinY_" + std::to_string(n) + "_" + std::to_string(t);
}

// The table ends before its first point from point 2 on whose X and Y are
// both 0; a table without such a point uses all 32. (A table whose point 2 is
// (0, 0) therefore counts 1, below the device's lower limit of 2.)
inline std::int16_t PointCount(Run& run, int t) {
  for (int n = 2; n <= kTablePoints; ++n) {
    const double x = run.Float(XName(n, t));
    const double y = run.Float(YName(n, t));
    if (x == 0 && y == 0) return static_cast<std::int16_t>(n - 1);
  }
  return kTablePoints;
}

}  // namespace quendal::methods
