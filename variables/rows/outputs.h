/*
 * Builds the variable tables of the two analog outputs and the two relays from one templated row
 * list per kind, instantiated for N = 0 and 1 and handed to Generate with a name prefix and
 * suffix. N is the only thing that differs between the two instances: it adds one to every
 * register index and picks that instance's decimals, unit and validity conditions, and, where
 * Pick<N> is given two texts, its help text and post_read name. Every row is write-locked in class
 * 8; only the Source rows are always valid, and every other row's validity condition is templated
 * on its own instance's N.
 */
#pragma once
// The two analog outputs and the two relays. Each is assigned to a source
// channel, whose decimal places its values are shown with.
#include "variables/channels.h"

namespace quendal::variables::channels::outputs {

// Rows of one analog output. Each index is a base stepping by 0x10 from 0x4010 to 0x4060, plus N,
// so for N = 1 Source sits at 0x4011 and FailValue at 0x4060 + 1 = 0x4061. Source carries kPair
// after edit and a named post_read routine whose name embeds its own suffix. Signal type, both
// range ends and failure mode are valid only under when::OutputOn<N>, the failure value only under
// when::OutputFailsToFixedValue<N>. The range ends are limited to -99999 to 99999 and carry the
// unit of kOutputUnit[N], while the failure value has neither limits nor unit.
template <int N>
inline constexpr VarDef kAnalogOutput[] = {
    {.member = "Source", .index = 0x4010 + N,
     .label = "Assignment|de|Zuordnung",
     .help = Pick<N>("Choose which channel the analog output refers to.|de|Wählen Sie aus, auf "
                     "welchen Kanal sich der Analogausgang bezieht.",
                     "Choose which channel the analog output refers to which channel should "
                     "deliver the value for the output.|de|Wählen Sie aus, auf welchen Kanal sich der "
                     "Analogausgang bezieht Welcher Kanal liefert den Wert, der am Analogausgang "
                     "ausgegeben werden soll"),
     .classes = C({8}), .handling = kWriteLock,
     .type = ByCondition(rules::kOutputSourceBound, rules::kOutputSourceGroups),
     .post_edit = kPair,
     .post_read = Named(Pick<N>("post_edit_Param_AO_Source_0_online",
                                "post_edit_Param_AO_Source_1_online")),
     .validity = kAlwaysValid},
    {.member = "SignalType", .index = 0x4020 + N,
     .label = "Signal type|de|Signaltyp",
     .help = "Incoming signal type|de|Signaltyp des Eingangs",
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kOutputSignal),
     .validity = ValidWhen(&when::OutputOn<N>)},
    {.member = "LowerRange", .index = 0x4030 + N,
     .label = "Lower range value|de|Anfang Messbereich",
     .help = "Lower point of working range|de|Untere Bereichsgrenze",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kOutputDecimals<N>, L(-99999), L(99999)),
     .unit = UnitOf(kOutputUnit[N]),
     .validity = ValidWhen(&when::OutputOn<N>)},
    {.member = "UpperRange", .index = 0x4040 + N,
     .label = "Upper range value|de|Ende Messbereich",
     .help = "Upper point of working range|de|Obere Bereichsgrenze",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kOutputDecimals<N>, L(-99999), L(99999)),
     .unit = UnitOf(kOutputUnit[N]),
     .validity = ValidWhen(&when::OutputOn<N>)},
    {.member = "FailMode", .index = 0x4050 + N,
     .label = "Failure mode|de|Fehlerverhalten",
     .help = "Failure behaviour of channel|de|Fehlerverhalten des Kanals",
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kOutputFailMode),
     .validity = ValidWhen(&when::OutputOn<N>)},
    {.member = "FailValue", .index = 0x4060 + N,
     .label = "Failure value|de|Fehlerwert",
     .help = "Value used as fixed failure value|de|Fest vorgegebener Fehlerwert",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kOutputDecimals<N>),
     .validity = ValidWhen(&when::OutputFailsToFixedValue<N>)},
};

// Rows of one relay. Indices run from 0x5010 in steps of 0x10, plus N, but array order is not
// index order: Mode (0x5080) and FailMode (0x5090) are listed before SetPoint (0x5030), so a row's
// position says nothing about its index. Validity is layered: Source always; Mode and Delay under
// when::RelayOn<N>; Function, FailMode, SetPoint and Hysteresis under RelayWatchesValue<N>;
// SetPoint2 only under RelayBandFunction<N>; TimeBase only under RelayGradientFunction<N>.
// Hysteresis cannot go below 0, unlike the set points' -99999; Delay runs 0 to 9999 s, TimeBase 0
// to 60 s. Function's choices vary with N through kRelayFunctionGroups<N>.
template <int N>
inline constexpr VarDef kRelay[] = {
    {.member = "Source", .index = 0x5010 + N,
     .label = "Assignment|de|Zuordnung",
     .help = Pick<N>("Choose which channel the set point refers to / The set point is valid for "
                     "channel….|de|Wählen Sie aus, auf welchen Kanal sich der Grenzwert bezieht.",
                     "Choose which channel the set point refers to / The set point is valid for "
                     "channel....|de|Wählen Sie aus, auf welchen Kanal sich der Grenzwert "
                     "bezieht / Der Grenzwert gilt für Kanal...."),
     .classes = C({8}), .handling = kWriteLock,
     .type = ByCondition(rules::kRelaySourceBound, rules::kRelaySourceGroups),
     .post_edit = kPair,
     .post_read = Named(Pick<N>("post_edit_Param_Relay_Source_0_online",
                                "post_edit_Param_Relay_Source_1_online")),
     .validity = kAlwaysValid},
    {.member = "Function", .index = 0x5020 + N,
     .label = "Function|de|Funktion",
     .help = Pick<N>("Function / kind of limit monitoring|de|Funktionsweise / Art der "
                     "Grenzwertüberwachung ",
                     "Function|de|Funktionsweise"),
     .classes = C({8}), .handling = kWriteLock,
     .type = ByCondition(rules::kRelayFunctionBound, rules::kRelayFunctionGroups<N>),
     .validity = ValidWhen(&when::RelayWatchesValue<N>)},
    {.member = "Mode", .index = 0x5080 + N,
     .label = "Operating mode|de|Betriebsart",
     .help = "Operating mode indicates the status of a relay when no alarm is "
             "detected|de|Betriebsart gibt an, ob eine Grenzwertverletzung ein Anziehen "
             "oder ein Abfallen veranlasst.",
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kContact),
     .validity = ValidWhen(&when::RelayOn<N>)},
    {.member = "FailMode", .index = 0x5090 + N,
     .label = "Failure mode|de|Fehlerverhalten",
     .help = Pick<N>("Failure mode describes the action of a relay once an alarm situation "
                     "appears. Please pay attention to possible interactions with operation "
                     "mode.|de|Fehlerverhalten des Relais gibt an, ob eine Alarmsituation ein "
                     "Anziehen oder ein Abfallen veranlasst. Wechselwirkungen mit Betriebsart sind "
                     "zu berücksichtigen.",
                     ": Failure mode describes the action of a relay once an alarm situation "
                     "appears. Please pay attention to possible interactions with operation mode. "
                     "|de|Fehlerverhalten des Relais gibt an, ob eine Alarmsituation ein Anziehen "
                     "oder ein Abfallen veranlasst. Wechselwirkungen mit Betriebsart sind zu "
                     "berücksichtigen."),
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kContact),
     .validity = ValidWhen(&when::RelayWatchesValue<N>)},
    {.member = "SetPoint", .index = 0x5030 + N,
     .label = "Set point|de|Grenzwert",
     .help = Pick<N>("Please enter setpoint value which has to be monitored in the preselected "
                     "engineering unit (, e.g. in °F, psi) which you have defined in the according "
                     "channel, ... .|de|Bitte den zu überwachenden Grenzwert in der  "
                     "Prozesseinheit (z.B. °C, bar,), die bereits für den entsprechenden Kanal definiert wurde",
                     "Please enter setpoint value which has to be monitored in the preselected "
                     "engineering unit (, e.g. in °F, psi) which you have defined in the according "
                     "channel, ... .|de|Bitte den zu überwachenden Grenzwert in der  "
                     "Prozesseinheit (z.B. °C, bar,), die bereits für den entsprechenden Kanal definiert wurde."),
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kRelayDecimals<N>, L(-99999), L(99999)),
     .unit = UnitOf(kRelayUnit[N]),
     .validity = ValidWhen(&when::RelayWatchesValue<N>)},
    {.member = "SetPoint2", .index = 0x5040 + N,
     .label = "Set point 2|de|Grenzwert 2",
     .help = "Setpoint value in the predefined engineering unit to control in- and "
             "out-band|de|Grenzwert zur Überwachung der Spanne in der bereits definierten "
             "Prozesseinheit",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kRelayDecimals<N>, L(-99999), L(99999)),
     .unit = UnitOf(kRelayUnit[N]),
     .validity = ValidWhen(&when::RelayBandFunction<N>)},
    {.member = "Hysteresis", .index = 0x5050 + N,
     .label = "Hysteresis|de|Hysterese",
     .help = Pick<N>("The hysteresis has to entered as an absolute value (only positive) in the "
                     "chosen engineering unit in accordance to the channel|de|Die Hysterese wird "
                     "als absoluter Wert (nur positive Werte) in der Einheit des jeweiligen Kanals "
                     "eingestellt.",
                     "The hysteresis has to be entered as an absolute value (only positive) in the "
                     "engineering unit which has been defined in the according channel|de|Die "
                     "Hysterese wird als absoluter Wert (nur positive Werte) in der Einheit des "
                     "jeweiligen Kanals eingestellt."),
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kRelayDecimals<N>, L(0), L(99999)),
     .unit = UnitOf(kRelayUnit[N]),
     .validity = ValidWhen(&when::RelayWatchesValue<N>)},
    {.member = "Delay", .index = 0x5060 + N,
     .label = "Time delay|de|Verzögerungszeit",
     .help = "Time delay (in seconds) for relay action|de|Zeitverzögerung (in Sekunden) für "
             "die Reaktion des Relais",
     .classes = C({8}), .handling = kWriteLock,
     .type = Unsigned2(L(0), L(9999)),
     .unit = UnitText("s"),
     .validity = ValidWhen(&when::RelayOn<N>)},
    {.member = "TimeBase", .index = 0x5070 + N,
     .label = "Time base|de|Zeitbasis",
     .help = "Time base (in seconds) to monitore  time related changes of the channel (only "
             "applicable when function mode \"gradient\" is activated|de|Zeitbasis (in "
             "Sekunden) zur Überwachung der zeitlichen Änderung des Kanals in der "
             "Funktionsweise Gradient",
     .classes = C({8}), .handling = kWriteLock,
     .type = Unsigned2(L(0), L(60)),
     .unit = UnitText("s"),
     .validity = ValidWhen(&when::RelayGradientFunction<N>)},
};

// Output 1 is the N = 0 instance with suffix _0; prefix and suffix must stay in step with the
// post_read name of kAnalogOutput<0>'s Source row, which embeds Param_AO_Source_0.
inline constexpr auto kOutput1 = Generate(kAnalogOutput<0>, "Param_AO_", "_0");
// Output 2 is N = 1, so each index is one above output 1's (Source at 0x4011) and the suffix _1
// matches Param_AO_Source_1 in its post_read name.
inline constexpr auto kOutput2 = Generate(kAnalogOutput<1>, "Param_AO_", "_1");
// Relay 1 is N = 0, indices starting at 0x5010, and the suffix _0 matches Param_Relay_Source_0 in
// its Source row's post_read name.
inline constexpr auto kRelay1 = Generate(kRelay<0>, "Param_Relay_", "_0");
// Relay 2 is N = 1, so Source sits at 0x5011, and the suffix _1 matches Param_Relay_Source_1 in
// its post_read name.
inline constexpr auto kRelay2 = Generate(kRelay<1>, "Param_Relay_", "_1");

}  // namespace quendal::variables::channels::outputs
