// The linearisation points: 32 X and 32 Y values for each of the two tables
// (Param_Calc_LinX_<k>_<c>, Param_Calc_LinY_<k>_<c>), generated from one
// description of a point.
#include <string>

#include "variables/channels.h"

namespace quendal::variables::channels {
namespace {

constexpr int kPoints = 32;

// Every point: shown with three decimals, limits -99999 to 99999, write
// lock, no unit, no actions.
constexpr VarDef kPoint{.name = {},
                        .classes = C({8}),
                        .handling = kWriteLock,
                        .type = FloatFormat(".3f", L(-99999), L(99999))};

struct Axis {
  std::string_view letter;  // in the variable's name
  std::string_view label;   // followed by the point's number
  std::string_view label_de;
  std::string_view help;
};

constexpr Axis kX{"X", "X-value ", "|de|X-Wert ",
                  "x-value for linearization (value that comes from the device input). e.g. 10cm "
                  "corresponds to 20 liters --> enter 10.|de|x-Wert der Linearisierung (Wert, der "
                  "vom Eingang des Geräts kommt).  z.B. 10cm entspricht 20 Liter --> geben Sie 10 "
                  "ein."};
constexpr Axis kY{"Y", "Y-value ", "|de|Y-Wert ",
                  "Enter the y-value that the measured x-value corresponds to. e.g. 10cm "
                  "corresponds to 20 liters --> enter 20.|de|Geben Sie hier den y-Wert ein, dem "
                  "der gemessene x-Wert entspricht.  z.B. 10cm entspricht 20 Liter --> geben Sie "
                  "20 ein."};
// The first X point is labelled in lower case.
constexpr std::string_view kFirstXLabel = "x-value 1|de|X-Wert 1";

void AddPoint(RowStore& store, const Axis& axis, int point, int table) {
  const std::string k = std::to_string(point);
  VarDef row = kPoint;
  row.label = &axis == &kX && point == 1
                  ? kFirstXLabel
                  : store.Keep(std::string(axis.label) + k + std::string(axis.label_de) + k);
  row.help = axis.help;
  store.AddNamed(row, "Param_Calc_Lin" + std::string(axis.letter) + "_" + k + "_" +
                          std::to_string(table));
}

}  // namespace

void AddLinearisationPoints(RowStore& store) {
  for (int table = 0; table < 2; ++table) {
    for (int point = 1; point <= kPoints; ++point) {
      AddPoint(store, kX, point, table);
      AddPoint(store, kY, point, table);
    }
  }
}

}  // namespace quendal::variables::channels
