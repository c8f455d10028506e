/*
 * Declares the member rows shared by both calculated values, plus five further rows for their
 * calculations. The template table kCalculatedValue<N> is instantiated for N = 0 and N = 1. Each
 * of its rows gives only a member name, and Generate turns each instantiation into a table of
 * fully named rows. kMath adds rows outside that pattern; two of them are taken from a member row
 * with a new name, index and validity. Every row written out here uses the default DeviceParam
 * shape, class flag 8 and kWriteLock handling, so the interpreter writes label, help, class,
 * handling, type, action lists and unit in that order.
 */
#pragma once
// The two calculated values, CV1 and CV2: one table of members instantiated
// for both, and the extra parameters of the calculations.
#include "variables/channels.h"

namespace quendal::variables::channels::calculated_values {

// Each index is a per-member base plus N, so CV1 and CV2 get neighbouring indexes; for example,
// Type sits at 0x3010 for N = 0 and at 0x3011 for N = 1. Only Type is always valid. The others
// follow CalcOn<N>, and FailValue and LinCount follow narrower predicates. The limits L(-99999)
// and L(99999) lie outside 16-bit range, so L marks them Int32. Units are read from the variable
// that kCalcUnit[N] names. Type, Unit, Faktor and LinCount carry post-edit twin pairs, and
// ResetMinMax carries a post-write pair.
template <int N>
inline constexpr VarDef kCalculatedValue[] = {
    {.member = "Type", .index = 0x3010 + N,
     .label = "Calculation|de|Berechnung",
     .help = "Type of calculation|de|Art der Berechnung",
     .classes = C({8}), .handling = kWriteLock,
     .type = Pick<N>(ByCondition(rules::kCalcTypeOneBound, rules::kCalcTypeOneGroups),
                     ByCondition(rules::kCalcTypeTwoBound, rules::kCalcTypeTwoGroups)),
     .post_edit = kPair,
     .validity = kAlwaysValid},
    {.member = "Unit", .index = 0x3030 + N,
     .label = "Unit|de|Einheit",
     .help = "Unit of the calculated value, e.g. if multiple flow inputs are calculated "
             "together, the unit of the result can be entered here, e.g. m³/h.|de|Einheit "
             "des berechneten Wertes, z.B. wenn mehrere Durchflusseingänge miteinander "
             "verrechnet werden, kann hier die Einheit des Ergebnisses eingegeben werden, "
             "z.B. m³/h.",
     .classes = C({8}), .handling = kWriteLock,
     .type = Ascii(5),
     .post_edit = kPair,
     .validity = ValidWhen(&when::CalcOn<N>)},
    {.member = "DecimalPoint", .index = 0x3070 + N,
     .label = "Decimal places|de|Nachkommastellen",
     .help = Pick<N>("Number of places after decimal point for the display.|de|Anzahl der "
                     "Nachkommastellen für die Anzeige.",
                     "Number of places after decimal point for value indication of the according "
                     "channel value|de|Anzahl der Nachkommastellen für die Anzeige des Messwertes "
                     "bzw. des entsprechenden Kanalwertes"),
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kDecimalPlaces),
     .validity = ValidWhen(&when::CalcOn<N>)},
    {.member = "Faktor", .index = 0x30F0 + N,
     .label = "Factor|de|Faktor",
     .help = "Facor to be multiplied with channel value, this can be used for applying the "
             "desity of medias when used in level applications with electronic differential "
             "pressure measurement|de|Multiplikationsfaktor für den Kanalwertes z.B. zur "
             "Berücksichtigung der Dichte des Mediums in Füllstandsapplikationen mit "
             "elektrischer Differenzdruckmessung",
     .classes = C({8}), .handling = kWriteLock,
     .type = FloatFormat(".5f"),
     .post_edit = kPair,
     .validity = ValidWhen(&when::CalcOn<N>)},
    {.member = "Offset", .index = 0x3060 + N,
     .label = "Offset|de|Offset",
     .help = "Offset is the correction value, offset value will be  added to the channel "
             "value|de|Offset ist ein Korrekturwert, dieser wird auf den Wert des "
             "entsprechenden Kanals aufaddiert",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kCalcDecimals<N>, L(-99999), L(99999)),
     .unit = UnitOf(kCalcUnit[N]),
     .validity = ValidWhen(&when::CalcOn<N>)},
    {.member = "LowerBar", .index = 0x3040 + N,
     .label = "Bargraph 0%|de|Bargraph 0",
     .help = "Lower range of bargraph|de|Untere Grenze des Bargraphs",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kCalcDecimals<N>, L(-99999), L(99999)),
     .unit = UnitOf(kCalcUnit[N]),
     .validity = ValidWhen(&when::CalcOn<N>)},
    {.member = "UpperBar", .index = 0x3050 + N,
     .label = "Bargraph 100%|de|Bargraph 100",
     .help = "Upper range of bargraph|de|Obere Grenze des Bargraphs",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kCalcDecimals<N>, L(-99999), L(99999)),
     .unit = UnitOf(kCalcUnit[N]),
     .validity = ValidWhen(&when::CalcOn<N>)},
    {.member = "FailMode", .index = 0x3090 + N,
     .label = "Failure mode|de|Fehlerverhalten",
     .help = "Failure behaviour of channel|de|Fehlerverhalten des Kanals",
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kInputFailMode),
     .validity = ValidWhen(&when::CalcOn<N>)},
    {.member = "FailValue", .index = 0x30A0 + N,
     .label = "Failure value|de|Fehlerwert",
     .help = "Value used as fixed failure value|de|Fest vorgegebener Fehlerwert",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kCalcDecimals<N>),
     .unit = UnitOf(kCalcUnit[N]),
     .validity = ValidWhen(&when::CalcFailsToFixedValue<N>)},
    {.member = "Tag", .index = 0x3020 + N,
     .label = "Channel tag|de|Kanalbezeichnung",
     .help = Pick<N>("TAG - name of channel|de|TAG - Kanalbezeichnung",
                     "TAG - Name of channel|de|TAG - Kanalbezeichnung"),
     .classes = C({8}), .handling = kWriteLock,
     .type = Ascii(12),
     .validity = ValidWhen(&when::CalcOn<N>)},
    {.member = "AllowReset", .index = 0x30D0 + N,
     .label = "Allow reset|de|Reset freigeben",
     .help = Pick<N>("Allow reset of min/max-values without user code|de|Rücksetzen der "
                     "Min/Max-Werte ohne Passwortschutz erlauben",
                     "Allow Allow reset of min/max-values without user code|de|Rücksetzen der "
                     "Min/Max-Werte ohne Passwortschutz erlauben"),
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kNoYes),
     .validity = ValidWhen(&when::CalcOn<N>)},
    {.member = "ResetMinMax", .index = 0x30E0 + N,
     .label = "Reset min/max-values|de|Reset Min/Max-Werte",
     .help = Pick<N>("Reset min/max-values of calculated value |de|Zurücksetzen der Min/Max-Werte "
                     "des Berechneten Wertes ",
                     "Reset min/max-values of calculated value|de|Zurücksetzen der Min/Max-Werte "
                     "des berechneten Wertes"),
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kNoYes),
     .post_write = kPair,
     .validity = ValidWhen(&when::CalcOn<N>)},
    {.member = "LinCount", .index = 0x3080 + N,
     .label = "Number of points|de|Anzahl Stützstellen",
     .help = "Number of points to define linearization curve|de|Anzahl der Stützstellen",
     .classes = C({8}), .handling = kWriteLock,
     .type = Unsigned2(L(2), L(32)),
     .post_edit = kPair,
     .validity = ValidWhen(&when::CalcFromTypeFour<N>)},
};

// Rows named outright rather than generated. The first two pass their own name, index and validity
// to As, together with a member row looked up by name in one instantiation. These are the CV1
// factor row, indexed 0x30F0 in its table, and the CV2 point count, indexed 0x3081 there. The CV2
// bargraph rows use Float(kInputDecimals<0>) with no limits and with a post-edit pair. By
// contrast, the generated LowerBar and UpperBar use kCalcDecimals<N> with ±99999 limits and have
// no action list.
inline constexpr VarDef kMath[] = {
    // The factor of CV1 and the point count of CV2 under a second name.
    As("Param_Math1_Calc_Faktor", 0x3100, ValidWhen(&when::DifferentialCalc<0>),
       Member(kCalculatedValue<0>, "Faktor")),
    As("Param_Math2_Calc_LinCount", 0x3170, ValidWhen(&when::CalcFromTypeFour<1>),
       Member(kCalculatedValue<1>, "LinCount")),
    {.name = "Param_Math2_Calc_Unit", .index = 0x3140,
     .label = "Calculated value: unit|de|Einheit",
     .help = "Number of points to define linearization curve|de|Anzahl der Stützstellen um "
             "Linearisierungskurve zu definieren",
     .classes = C({8}), .handling = kWriteLock,
     .type = Ascii(5),
     .post_edit = kPair,
     .validity = ValidWhen(&when::DifferentialCalc<1>)},
    // The bargraph of CV2 takes the decimal places of the first input.
    {.name = "Param_Math2_Calc_LowerBar", .index = 0x3150,
     .label = "Bargraph 0%|de|Bargraph 0%",
     .help = "Lower range of bargraph|de|Untere Grenze des Bargraphs",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kInputDecimals<0>),
     .post_edit = kPair,
     .unit = UnitOf(kCalcUnit[1]),
     .validity = ValidWhen(&when::DifferentialCalc<1>)},
    {.name = "Param_Math2_Calc_UpperBar", .index = 0x3160,
     .label = "Bargraph 100%|de|Bargraph 100%",
     .help = "Upper range of bargraph|de|Obere Grenze des Bargraphs",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kInputDecimals<0>),
     .post_edit = kPair,
     .unit = UnitOf(kCalcUnit[1]),
     .validity = ValidWhen(&when::DifferentialCalc<1>)},
};

// CV1's rows: the template at N = 0, with the prefix and suffix that give each member its full
// name. CV2's rows below differ only in N and in the suffix.
inline constexpr auto kCalc1 = Generate(kCalculatedValue<0>, "Param_Calc_", "_0");
// Both tables come from the same member list, so a member added to kCalculatedValue appears in
// both. Its index base must not equal another member's base plus 1, or the N = 1 rows would
// collide.
inline constexpr auto kCalc2 = Generate(kCalculatedValue<1>, "Param_Calc_", "_1");

}  // namespace quendal::variables::channels::calculated_values
