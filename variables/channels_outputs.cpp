// The two analog outputs and the two relays. Each is assigned to a source
// channel, whose decimal places its values are shown with.
#include "variables/channels.h"

namespace quendal::variables::channels {
namespace {

// Shared by both analog outputs: N is 0 or 1, matching the "_0" or "_1" suffix each table is
// registered with. Pick<N> chooses a text for this output: the first argument serves output 0 and
// the second output 1, as the post_read names show. Both range limits and the failure value are
// shown with kOutputDecimals<N>, and the range limits carry kOutputUnit[N]. The failure value gets
// no limits. Source is built by ByCondition, so its choices follow which inputs and calculated
// values are switched on. Every row here has class 8 and a write lock.
template <int N>
constexpr VarDef kAnalogOutput[] = {
    {.name = "Source",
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
                                "post_edit_Param_AO_Source_1_online"))},
    {.name = "SignalType",
     .label = "Signal type|de|Signaltyp",
     .help = "Incoming signal type|de|Signaltyp des Eingangs",
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kOutputSignal)},
    {.name = "LowerRange",
     .label = "Lower range value|de|Anfang Messbereich",
     .help = "Lower point of working range|de|Untere Bereichsgrenze",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kOutputDecimals<N>, L(-99999), L(99999)),
     .unit = UnitOf(kOutputUnit[N])},
    {.name = "UpperRange",
     .label = "Upper range value|de|Ende Messbereich",
     .help = "Upper point of working range|de|Obere Bereichsgrenze",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kOutputDecimals<N>, L(-99999), L(99999)),
     .unit = UnitOf(kOutputUnit[N])},
    {.name = "FailMode",
     .label = "Failure mode|de|Fehlerverhalten",
     .help = "Failure behaviour of channel|de|Fehlerverhalten des Kanals",
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kOutputFailMode)},
    {.name = "FailValue",
     .label = "Failure value|de|Fehlerwert",
     .help = "Value used as fixed failure value|de|Fest vorgegebener Fehlerwert",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kOutputDecimals<N>)},
};

// Both relays use this same pattern. Function depends on Source through kRelayFunctionGroups<N>:
// source 5 (Error) offers only the Error function, and sources below 5 offer Min, Max, Gradient,
// In-band and Out-band. SetPoint, SetPoint2 and Hysteresis share kRelayDecimals<N> and
// kRelayUnit[N], so they are shown like the assigned channel. Only Hysteresis is held at zero or
// above; the two set points accept -99999 to 99999. Delay takes 0 to 9999 and TimeBase 0 to 60,
// both as Unsigned2 in seconds.
template <int N>
constexpr VarDef kRelay[] = {
    {.name = "Source",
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
                                "post_edit_Param_Relay_Source_1_online"))},
    {.name = "Function",
     .label = "Function|de|Funktion",
     .help = Pick<N>("Function / kind of limit monitoring|de|Funktionsweise / Art der "
                     "Grenzwertüberwachung ",
                     "Function|de|Funktionsweise"),
     .classes = C({8}), .handling = kWriteLock,
     .type = ByCondition(rules::kRelayFunctionBound, rules::kRelayFunctionGroups<N>)},
    {.name = "Mode",
     .label = "Operating mode|de|Betriebsart",
     .help = "Operating mode indicates the status of a relay when no alarm is "
             "detected|de|Betriebsart gibt an, ob eine Grenzwertverletzung ein Anziehen "
             "oder ein Abfallen veranlasst.",
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kContact)},
    {.name = "FailMode",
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
     .type = Enum(2, kContact)},
    {.name = "SetPoint",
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
     .unit = UnitOf(kRelayUnit[N])},
    {.name = "SetPoint2",
     .label = "Set point 2|de|Grenzwert 2",
     .help = "Setpoint value in the predefined engineering unit to control in- and "
             "out-band|de|Grenzwert zur Überwachung der Spanne in der bereits definierten "
             "Prozesseinheit",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kRelayDecimals<N>, L(-99999), L(99999)),
     .unit = UnitOf(kRelayUnit[N])},
    {.name = "Hysteresis",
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
     .unit = UnitOf(kRelayUnit[N])},
    {.name = "Delay",
     .label = "Time delay|de|Verzögerungszeit",
     .help = "Time delay (in seconds) for relay action|de|Zeitverzögerung (in Sekunden) für "
             "die Reaktion des Relais",
     .classes = C({8}), .handling = kWriteLock,
     .type = Unsigned2(L(0), L(9999)),
     .unit = UnitText("s")},
    {.name = "TimeBase",
     .label = "Time base|de|Zeitbasis",
     .help = "Time base (in seconds) to monitore  time related changes of the channel (only "
             "applicable when function mode \"gradient\" is activated|de|Zeitbasis (in "
             "Sekunden) zur Überwachung der zeitlichen Änderung des Kanals in der "
             "Funktionsweise Gradient",
     .classes = C({8}), .handling = kWriteLock,
     .type = Unsigned2(L(0), L(60)),
     .unit = UnitText("s")},
};

}  // namespace

// Registers four tables with store.AddTable, each with a name prefix and a suffix. The suffix must
// match the template argument. Pairing kAnalogOutput<1> with "_0", for example, would give the
// first output the second output's texts, decimals, units and post_read action. The order of these
// calls is the order in which the rows reach the store.
void AddOutputsAndRelays(RowStore& store) {
  store.AddTable(kAnalogOutput<0>, "Param_AO_", "_0");
  store.AddTable(kAnalogOutput<1>, "Param_AO_", "_1");
  // The relays follow the outputs, again with relay 0 before relay 1.
  store.AddTable(kRelay<0>, "Param_Relay_", "_0");
  store.AddTable(kRelay<1>, "Param_Relay_", "_1");
}

}  // namespace quendal::variables::channels
