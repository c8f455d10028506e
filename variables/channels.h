#pragma once
// Building blocks of the channel parameters. Each kind of channel (analog
// input, calculated value, analog output, relay) is one table of members,
// written once as a template over the channel index N (0 = first channel,
// suffix _0; 1 = second channel, suffix _1). A row names its member only;
// the table is generated for both channels, while the module is compiled,
// and each row takes the name prefix + member + suffix. Where the channels
// differ, Pick<N> states both.
#include <array>
#include <span>
#include <string_view>

#include "variables/enum_rules.h"
#include "variables/model.h"
#include "variables/rules.h"

namespace quendal::variables::channels {

// The first channel's choice for N = 0, the second channel's for N = 1.
template <int N, class T>
constexpr T Pick(T one, T two) {
  static_assert(N == 0 || N == 1);
  return N == 0 ? one : two;
}

inline constexpr Handling kWriteLock = ByRule(&rules::WriteLock);
inline constexpr Handling kServiceLock = ByRule(&rules::ServiceLock);

// Unit texts the channel values are shown with.
inline constexpr std::array<VariableName, 2> kInputUnit = {"Param_AI_Unit_0",
                                                               "Param_AI_Unit_1"};
inline constexpr std::array<VariableName, 2> kCalcUnit = {"Param_Calc_Unit_0",
                                                              "Param_Calc_Unit_1"};
inline constexpr std::array<VariableName, 2> kOutputUnit = {
    "Param_AnaOut_Unit_Assignment_0", "Param_AnaOut_Unit_Assignment_1"};
inline constexpr std::array<VariableName, 2> kRelayUnit = {"Param_Relay_Unit_Assignment_0",
                                                               "Param_Relay_Unit_Assignment_1"};

// Display formats: the decimal places of a channel, or of the channel an
// output or relay is assigned to.
template <int N>
inline constexpr FormatRule kInputDecimals =
    &rules::DecimalPlacesOf<N == 0 ? names::kAI1 : names::kAI2>;
template <int N>
inline constexpr FormatRule kCalcDecimals =
    &rules::DecimalPlacesOf<N == 0 ? names::kCV1 : names::kCV2>;
template <int N>
inline constexpr FormatRule kOutputDecimals =
    &rules::SourceDecimalPlaces<N == 0 ? names::kAO1 : names::kAO2>;
template <int N>
inline constexpr FormatRule kRelayDecimals =
    &rules::SourceDecimalPlaces<N == 0 ? names::kRelay1 : names::kRelay2>;

// --- Types --------------------------------------------------------------------

// Floating point shown with the decimal places a rule selects; limits are
// passed maximum first.
constexpr Type Float(FormatRule display, Limit min = kNoLimit, Limit max = kNoLimit) {
  return {.code = kFloat, .display_rule = display, .min = min, .max = max};
}
// Floating point with a fixed display format.
constexpr Type FloatFormat(std::string_view display, Limit min = kNoLimit, Limit max = kNoLimit) {
  return {.code = kFloat, .display = display, .min = min, .max = max};
}
// Floating point whose limits a rule sets.
constexpr Type FloatLimitedBy(FormatRule display, LimitsRule limits) {
  return {.code = kFloat, .display_rule = display, .limits_rule = limits};
}
// Unsigned integer of 2 bytes, formats "%G".
constexpr Type Unsigned2(Limit min = kNoLimit, Limit max = kNoLimit) {
  return {.code = kUnsigned, .size = 2, .min = min, .max = max};
}
// Enumeration of 2 bytes whose entries depend on other values; every group
// whose condition holds adds its entries.
constexpr Type ByCondition(std::int32_t bound, std::span<const EnumGroup> groups) {
  return {.code = kEnum, .size = 2, .bound = bound, .groups = groups};
}
// The same, where the groups are alternatives: the first that holds adds its entries.
constexpr Type FirstThatHolds(std::int32_t bound, std::span<const EnumGroup> groups) {
  return {.code = kEnum, .size = 2, .bound = bound, .groups = groups, .first_group_only = true};
}

// --- Fixed enumerations -----------------------------------------------------------

inline constexpr EnumEntry kConnection[] = {
    {0, "4-wire|de|4-Leiter"}, {1, "3-wire|de|3-Leiter"}, {2, "2-wire|de|2-Leiter"}};
inline constexpr EnumEntry kTemperatureUnit[] = {{0, "°C|de|°C"}, {1, "°F|de|°F"}, {2, "K|de|K"}};
inline constexpr EnumEntry kDecimalPlaces[] = {{0, "XXXXX|de|XXXXX"},
                                               {1, "XXXX.X|de|XXXX.X"},
                                               {2, "XXX.XX|de|XXX.XX"},
                                               {3, "XX.XXX|de|XX.XXX"},
                                               {4, "X.XXXX|de|X.XXXX"}};
inline constexpr EnumEntry kReferenceJunction[] = {{0, "Internal|de|intern"},
                                                   {1, "Fixed value|de|Fixer Wert"}};
inline constexpr EnumEntry kInputFailMode[] = {{0, "Value is invalid|de|Wert ist ungültig"},
                                               {1, "Fixed value|de|Fixer Wert"}};
// 0 is on.
inline constexpr EnumEntry kOnOff[] = {{0, "On|de|ein"}, {1, "Off|de|aus"}};
inline constexpr EnumEntry kNoYes[] = {{0, "No|de|nein"}, {1, "Yes|de|ja"}};
inline constexpr EnumEntry kOutputSignal[] = {
    {0, "4-20 mA|de|4-20 mA"}, {1, "0-20 mA|de|0-20 mA"}, {2, "0-10 V|de|0-10 V"},
    {3, "2-10 V|de|2-10 V"},   {4, "0-5 V|de|0-5 V"},     {5, "1-5 V|de|1-5 V"}};
inline constexpr EnumEntry kOutputFailMode[] = {{0, "Minimum value|de|Minimumwert"},
                                                {1, "Maximum value|de|Maximumwert"},
                                                {2, "Fixed value|de|Fixer Wert"}};
inline constexpr EnumEntry kContact[] = {{0, "normally opened|de|Schließer"},
                                         {1, "normally closed|de|Öffner"}};

// --- Generation -----------------------------------------------------------------

// The row of a member in a table (the member must be there).
constexpr const VarDef& Member(std::span<const VarDef> table, std::string_view member) {
  for (const auto& row : table) {
    if (row.member == member) return row;
  }
  catalog::NameNotInItemList();  // only reachable while compiling a bad table
  return table[0];
}
// A row that is another one under a name, index and validity of its own.
constexpr VarDef As(VariableName name, std::int32_t index, validity::Rule valid, VarDef row) {
  row.name = name;
  row.member = {};
  row.index = index;
  row.validity = valid;
  return row;
}

// One channel's rows: every member row under prefix + member + suffix. A
// generated name that the item list does not hold stops the build.
template <std::size_t K>
constexpr std::array<VarDef, K> Generate(const VarDef (&table)[K], std::string_view prefix,
                                         std::string_view suffix) {
  std::array<VarDef, K> rows{};
  for (std::size_t i = 0; i < K; ++i) {
    rows[i] = table[i];
    const int position = catalog::FindVariable({prefix, table[i].member, suffix});
    if (position < 0) catalog::NameNotInItemList();
    rows[i].name = VariableName::AtPosition(position);
  }
  return rows;
}

}  // namespace quendal::variables::channels
