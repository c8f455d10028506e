#pragma once
// The linearisation points: 32 X and 32 Y values for each of the two tables
// (Param_Calc_LinX_<k>_<t>, Param_Calc_LinY_<k>_<t>), generated while the
// module is compiled from one description of a point and one of each axis.
#include <array>
#include <string_view>

#include "variables/channels.h"

namespace quendal::variables::channels::points {

inline constexpr int kPoints = 32;

// Every point: shown with three decimals, limits -99999 to 99999, write
// lock, no unit, no actions, always valid.
inline constexpr VarDef kPoint{.classes = C({8}),
                               .handling = kWriteLock,
                               .type = FloatFormat(".3f", L(-99999), L(99999)),
                               .validity = kAlwaysValid};

struct Axis {
  std::string_view letter;    // in the variable's name
  std::string_view label;     // followed by the point's number
  std::string_view label_de;  // likewise
  std::string_view help;
  std::int32_t first_index;   // of point 1 of table 0; each point 16 on, table 1 one on
};

inline constexpr Axis kX{
    "X", "X-value ", "|de|X-Wert ",
    "x-value for linearization (value that comes from the device input). e.g. 10cm "
    "corresponds to 20 liters --> enter 10.|de|x-Wert der Linearisierung (Wert, der "
    "vom Eingang des Geräts kommt).  z.B. 10cm entspricht 20 Liter --> geben Sie 10 "
    "ein.",
    0x3640};
inline constexpr Axis kY{
    "Y", "Y-value ", "|de|Y-Wert ",
    "Enter the y-value that the measured x-value corresponds to. e.g. 10cm "
    "corresponds to 20 liters --> enter 20.|de|Geben Sie hier den y-Wert ein, dem "
    "der gemessene x-Wert entspricht.  z.B. 10cm entspricht 20 Liter --> geben Sie "
    "20 ein.",
    0x3C80};
// The first X point is labelled in lower case.
inline constexpr std::string_view kFirstXLabel = "x-value 1|de|X-Wert 1";
// Its rule leaves the validity of this one point as the host holds it.
inline constexpr std::string_view kUntouchedPoint = "Param_Calc_LinY_31_0";

// The point's number as text.
struct Number {
  char digits[2] = {};
  std::size_t size = 0;
  constexpr std::string_view text() const { return {digits, size}; }
};
constexpr Number NumberText(int k) {
  Number n;
  if (k >= 10) n.digits[n.size++] = static_cast<char>('0' + k / 10);
  n.digits[n.size++] = static_cast<char>('0' + k % 10);
  return n;
}

// The labels "X-value k|de|X-Wert k" of both axes, kept while compiling.
struct Labels {
  char text[2][kPoints][24] = {};
  std::size_t size[2][kPoints] = {};
  constexpr std::string_view Of(int axis, int k) const {
    return {text[axis][k - 1], size[axis][k - 1]};
  }
};
constexpr Labels MakeLabels() {
  Labels labels;
  int a = 0;
  for (const Axis* axis : {&kX, &kY}) {
    for (int k = 1; k <= kPoints; ++k) {
      std::size_t& n = labels.size[a][k - 1];
      const Number digits = NumberText(k);  // outlives the view below
      const std::string_view number = digits.text();
      for (std::string_view part : {axis->label, number, axis->label_de, number}) {
        for (char c : part) labels.text[a][k - 1][n++] = c;
      }
    }
    ++a;
  }
  return labels;
}
inline constexpr Labels kLabels = MakeLabels();

constexpr VarDef Point(int axis, int k, int table) {
  const Axis& a = axis == 0 ? kX : kY;
  const Number number = NumberText(k);
  const Number suffix = NumberText(table);
  const int position =
      catalog::FindVariable({"Param_Calc_Lin", a.letter, "_", number.text(), "_", suffix.text()});
  if (position < 0) catalog::NameNotInItemList();
  VarDef row = kPoint;
  row.name = VariableName::AtPosition(position);
  row.index = a.first_index + 16 * (k - 1) + table;
  row.label = axis == 0 && k == 1 ? kFirstXLabel : kLabels.Of(axis, k);
  row.help = a.help;
  if (row.name.text() == kUntouchedPoint) row.validity = kValidityUntouched;
  return row;
}

constexpr std::array<VarDef, 4 * kPoints> Generate() {
  std::array<VarDef, 4 * kPoints> rows{};
  std::size_t i = 0;
  for (int table = 0; table < 2; ++table) {
    for (int k = 1; k <= kPoints; ++k) {
      rows[i++] = Point(0, k, table);
      rows[i++] = Point(1, k, table);
    }
  }
  return rows;
}
inline constexpr auto kRows = Generate();

// The row of point k (1 to 32) of one axis (0 X, 1 Y) of one table.
constexpr const VarDef& RowOf(int axis, int k, int table) {
  return kRows[static_cast<std::size_t>(table * 2 * kPoints + (k - 1) * 2 + axis)];
}

}  // namespace quendal::variables::channels::points
