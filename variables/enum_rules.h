/*
 * Conditional enumeration lists: each EnumGroup pairs a condition with entries, and a null
 * condition means the group is always added. Conditions read current values through Reader.
 * Application gates the temperature signal types, and each channel's signal type gates its ranges.
 * The two signal types together gate the calculation types and the output and relay sources, and
 * each relay's source gates its function. Groups are kept in the order their entries should
 * appear.
 */
#pragma once
// Enumerations whose entries depend on other values: each group is added
// only while its condition holds; the bound passed is the fixed number given
// with each list, whatever entries are added.
#include "variables/model.h"

namespace quendal::variables::rules {

using names::kApplication;
using names::kCalcType;
using names::kRelaySource;
using names::kSignalType;

// These bounds are passed unchanged, whichever groups apply. For example, kSignalRangeBound stays
// 41, the 3000Ohm value, even when only current ranges are offered.
inline constexpr std::int32_t kSignalTypeBound = 4;
inline constexpr std::int32_t kSignalRangeBound = 41;
inline constexpr std::int32_t kCalcTypeOneBound = 14;
inline constexpr std::int32_t kCalcTypeTwoBound = 21;
inline constexpr std::int32_t kOutputSourceBound = 10;
inline constexpr std::int32_t kRelaySourceBound = 15;
inline constexpr std::int32_t kRelayFunctionBound = 9;

// --- signal type ---
inline constexpr EnumEntry kTypesAlways[] = {
    {0, "Off|de|aus"}, {1, "Current|de|Strom"}, {2, "Voltage|de|Spannung"}};
inline constexpr EnumEntry kTypesTemperature[] = {
    {3, "Resistance therm., RTD|de|Widerstandstherm."}, {4, "Thermocouple|de|Thermoelement"}};
// Reads the application. For 0, differential pressure, the signal type list stops at Off, Current
// and Voltage.
inline bool ApplicationNotDifferential(Reader& r) { return r.Number(kApplication) != 0; }
inline constexpr EnumGroup kSignalTypeGroups[] = {{nullptr, kTypesAlways},
                                      {&ApplicationNotDifferential, kTypesTemperature}};

// --- signal range ---
inline constexpr EnumEntry kRangesCurrent[] = {
    {0, "4-20 mA"}, {1, "4-20mA square"}, {2, "0-20mA"}, {3, "0-20mA square"}};
inline constexpr EnumEntry kRangesVoltage[] = {
    {4, "0-10V"},      {5, "0-10V square"}, {6, "0-5V"},    {7, "2-10V"},
    {8, "1-5V"},       {9, "1-5V square"},  {10, "0-1V"},   {11, "0-1V square"},
    {12, "+/- 1V"},    {13, "+/- 10V"},     {14, "+/- 30V"}, {15, "+/- 100mV"}};
// The RTD values run from 17 to 28 and then jump to 41.
inline constexpr EnumEntry kRangesRtd[] = {
    {17, "Pt46GOST"},  {18, "Pt50GOST"},  {19, "Pt100IEC"},  {20, "Pt100JIS"}, {21, "Pt100GOST"},
    {22, "Pt500IEC"},  {23, "Pt1000IEC"}, {24, "Ni100DIN"},  {25, "Ni1000Din"}, {26, "Cu50GOST"},
    {27, "Cu53GOST"},  {28, "Cu100GOST"}, {41, "3000Ohm"}};
inline constexpr EnumEntry kRangesThermocouple[] = {
    {29, "Typ B"}, {30, "Typ J"}, {31, "Typ K"}, {32, "Typ N"},      {33, "Typ R"}, {34, "Typ S"},
    {35, "Typ T"}, {36, "Typ C"}, {37, "Typ D"}, {38, "Typ L"}, {39, "Typ L GOST"}, {40, "Typ U"}};
// True when channel N's signal type equals T. A type of 0 (Off) matches none of the range groups,
// so no range is offered. A type of 3 offers only the RTD entries.
template <int N, int T>
bool SignalTypeIs(Reader& r) {
  return r.Number(kSignalType[N]) == T;
}
template <int N>
inline constexpr EnumGroup kSignalRangeGroups[] = {{&SignalTypeIs<N, 1>, kRangesCurrent},
                                       {&SignalTypeIs<N, 2>, kRangesVoltage},
                                       {&SignalTypeIs<N, 3>, kRangesRtd},
                                       {&SignalTypeIs<N, 4>, kRangesThermocouple}};

// --- calculation types ---
inline constexpr EnumEntry kCalcOff[] = {{0, "Off|de|aus"}};
inline constexpr EnumEntry kCalcArithmetic[] = {
    {1, "Sum|de|Summe"}, {2, "Difference|de|Differenz"}, {3, "Average|de|Mittelwert"}};
inline constexpr EnumEntry kCalcLinAI1[] = {{4, "Linearization AI1|de|Linearisierung AI1"}};
inline constexpr EnumEntry kCalcLinAI2[] = {{5, "Linearization AI2|de|Linearisierung AI2"}};
inline constexpr EnumEntry kCalcLinCV1[] = {{6, "Linearization CV1|de|Linearisierung CV1"}};
inline constexpr EnumEntry kCalcMultiplication[] = {
    {7, "Multiplication|de|Multiplikation|fr|Multiplication|es|La multiplicación|it|Moltiplicazione"}};
// Input N counts as on whenever its signal type is nonzero, whatever its range.
template <int N>
inline bool InputOn(Reader& r) {
  return r.Number(kSignalType[N]) != 0;
}
// Both conditions need both inputs on. The && operands only change which signal type is read
// first.
inline bool InputTwoAndOneOn(Reader& r) { return InputOn<1>(r) && InputOn<0>(r); }
inline bool BothInputsOn(Reader& r) { return InputOn<0>(r) && InputOn<1>(r); }
// Calculated value N counts as on whenever its calculation type is nonzero.
template <int N>
inline bool CalcOn(Reader& r) {
  return r.Number(kCalcType[N]) != 0;
}
// With only input 1 on, this offers Off and Linearization AI1. With both inputs on, it offers Off,
// Sum, Difference, Average, Linearization AI1 and Multiplication, in that order.
inline constexpr EnumGroup kCalcTypeOneGroups[] = {{nullptr, kCalcOff},
                                       {&InputTwoAndOneOn, kCalcArithmetic},
                                       {&InputOn<0>, kCalcLinAI1},
                                       {&BothInputsOn, kCalcMultiplication}};
// Linearization CV1 appears here when the first calculation type is nonzero, even with both inputs
// off.
inline constexpr EnumGroup kCalcTypeTwoGroups[] = {{nullptr, kCalcOff},
                                       {&BothInputsOn, kCalcArithmetic},
                                       {&InputOn<1>, kCalcLinAI2},
                                       {&CalcOn<0>, kCalcLinCV1},
                                       {&BothInputsOn, kCalcMultiplication}};

// --- output and relay sources (German first, then English) ---
inline constexpr EnumEntry kOutputOff[] = {{0, "|de|aus|en|Off"}};
// The source labels put German first and English after "|en|".
inline constexpr EnumEntry kRelayOff[] = {{0, "|de|aus|en|off"}};
inline constexpr EnumEntry kSourceAI1[] = {{1, "|de|Analogeingang 1|en|Analog input 1"}};
inline constexpr EnumEntry kSourceAI2[] = {{2, "|de|Analogeingang 2|en|Analog input 2"}};
inline constexpr EnumEntry kSourceCV1[] = {{3, "|de|Berechneter Wert 1|en|Calculated value 1"}};
inline constexpr EnumEntry kSourceCV2[] = {{4, "|de|Berechneter Wert 2|en|Calculated value 2"}};
inline constexpr EnumEntry kSourceError[] = {{5, "|de|Fehler|en|Error"}};
// Output sources never include Error. Each input or calculated value appears only while it is on.
inline constexpr EnumGroup kOutputSourceGroups[] = {{nullptr, kOutputOff},
                                        {&InputOn<0>, kSourceAI1},
                                        {&InputOn<1>, kSourceAI2},
                                        {&CalcOn<0>, kSourceCV1},
                                        {&CalcOn<1>, kSourceCV2}};
// Relay sources end with Error (5), added unconditionally after the conditional sources.
inline constexpr EnumGroup kRelaySourceGroups[] = {{nullptr, kRelayOff},     {&InputOn<0>, kSourceAI1},
                                       {&InputOn<1>, kSourceAI2}, {&CalcOn<0>, kSourceCV1},
                                       {&CalcOn<1>, kSourceCV2},  {nullptr, kSourceError}};

// --- relay function ---
inline constexpr EnumEntry kFunctionError[] = {{5, "Error|de|Fehler"}};
// The limit functions use values 0 to 4, and Error uses 5, matching the Error source.
inline constexpr EnumEntry kFunctionLimits[] = {{0, "Min|de|Min"},
                                         {1, "Max|de|Max"},
                                         {2, "Gradient dy/dt|de|Gradient dy/dt"},
                                         {3, "In-band|de|Innerhalb Spanne"},
                                         {4, "Out-band|de|Außerhalb Spanne"}};
// True only for source 5, the Error source.
template <int N>
inline bool SourceIsError(Reader& r) {
  return r.Number(kRelaySource[N]) == 5;
}
// True for sources 0 to 4. A source of 5 satisfies only SourceIsError, so the two groups never
// both apply.
template <int N>
inline bool SourceBelowError(Reader& r) {
  return r.Number(kRelaySource[N]) < 5;
}
// Source 5 yields only Error, and sources below 5 yield the five limit functions. A value above 5
// matches neither group, and the list comes out empty.
template <int N>
inline constexpr EnumGroup kRelayFunctionGroups[] = {{&SourceIsError<N>, kFunctionError},
                                         {&SourceBelowError<N>, kFunctionLimits}};


}  // namespace quendal::variables::rules
