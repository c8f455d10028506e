/*
 * Rules that each read other variables through the Reader when called and turn them into an access
 * level, a printf-style display format, or limits written into a type spec. Nothing is cached, so
 * each result follows the values current at that call. All comparisons are exact on doubles, so a
 * value such as 1.5 matches no listed case.
 */
#include "variables/rules.h"

#include "variables/service_code.h"

namespace quendal::variables::rules {

using names::kCalcType;

Access WriteLock(Reader& r) {
  return r.Number(names::kWHG) == 0 ? Access::ReadWrite : Access::ReadOnly;
}

Access ServiceLock(Reader& r) {
  const double code = r.Number(names::kServiceCode);
  const double whg = r.Number(names::kWHG);
  // Unlike WriteLock, any Param_WHG other than 1 counts as unlocked here: with WHG at 2 and the
  // right code the result is ReadWrite, where WriteLock gives ReadOnly.
  return whg == 1 || code != ServiceCode() ? Access::ReadOnly : Access::ReadWrite;
}

Access DeviceTagLock(Reader& r) {
  return r.Number(names::kWHG) == 1 ? Access::ReadOnly : Access::ReadWrite;
}

Access CalcOneSwitch(Reader& r) {
  return r.Number(kCalcType[0]) != 0 ? Access::ReadWrite : Access::None;
}

Access CalcTwoSwitch(Reader& r) {
  return r.Number(kCalcType[1]) != 0 ? Access::ReadWrite : Access::ReadOnly;
}

std::string_view FormatForDecimals(double places) {
  if (places == 0) return ".0f";
  if (places == 1) return ".1f";
  if (places == 2) return ".2f";
  if (places == 3) return ".3f";
  if (places == 4) return ".4f";
  // Covers negatives, fractions and values above 4: both 2.5 and 5 give ".3f".
  return ".3f";
}

std::string_view DecimalPlacesThroughSource(Reader& r, VariableName source) {
  const double s = r.Number(source);
  for (int channel = 0; channel < 4; ++channel) {
    // A source value of n selects channel n-1: source 3 reads kDecimalPoint[2].
    if (s == channel + 1) return FormatForDecimals(r.Number(names::kDecimalPoint[channel]));
  }
  // Sources 0, 5 or 2.5 match no channel and read no decimal-places parameter.
  return ".3f";
}

void ReferenceJunctionLimits(Reader& r, hostmodel::DDTypeSpec& spec, VariableName temp_unit) {
  struct Row {
    Limit max, min;
  };
  static constexpr Row kByUnit[] = {
      {L(80), L(-20)},                      // °C
      {L(176), L(68)},                      // °F
      {LDouble(373.15), LDouble(253.15)},   // K
  };
  static constexpr Row kOther{L(1), L(1)};
  // Unit 0, 1 and 2 pick the °C, °F and K rows; any other unit gets 1 for both limits.
  auto row_of = [](double unit) -> const Row& {
    for (int u = 0; u < 3; ++u) {
      if (unit == u) return kByUnit[u];
    }
    return kOther;
  };
  // Only row 0 of the spec is set, and the unit is read again for each limit.
  spec.SetMaxValue(0, row_of(r.Number(temp_unit)).max.ToVariant());
  spec.SetMinValue(0, row_of(r.Number(temp_unit)).min.ToVariant());
}

}  // namespace quendal::variables::rules
