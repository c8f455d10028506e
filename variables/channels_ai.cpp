// The two analog inputs, AI1 and AI2: one table of members instantiated for
// both inputs, and the two ranges of each input under a second name.
#include "variables/channels.h"

namespace quendal::variables::channels {
namespace {

// Rows of one analog input. Each row names only its member, and AddTable builds the full name. N
// is 0 for the first input and 1 for the second. Pick<N> chooses per-input texts and settings,
// while kInputDecimals<N> and kInputUnit[N] give each float its own channel's display rule and
// unit. For example, LowerRange for N = 1 is shown with kInputDecimals<1> and the unit
// Param_AI_Unit_1. Beyond texts, the inputs also differ in SignalRange's entry groups and
// post-edit actions, and in RefJunc_Offset. For the second input, RefJunc_Offset takes
// kServiceLock and the fixed unit °C, instead of kWriteLock and the first input's unit.
template <int N>
constexpr VarDef kAnalogInput[] = {
    {.name = "SignalType",
     .label = "Signal type|de|Signaltyp",
     .help = Pick<N>("Incoming signal type|de|Signaltyp am Eingangs",
                     "Incoming signal type|de|Signaltyp am Eingang"),
     .classes = C({8}), .handling = kWriteLock,
     .type = ByCondition(rules::kSignalTypeBound, rules::kSignalTypeGroups),
     .post_edit = kPair},
    {.name = "SignalRange",
     .label = "Range|de|Bereich",
     .help = Pick<N>("Incoming signal type|de|Signaltyp des Eingangssignals",
                     "Incoming signal range|de|Bereich des Eingangssignals"),
     .classes = C({8}), .handling = kWriteLock,
     .type = FirstThatHolds(rules::kSignalRangeBound, rules::kSignalRangeGroups<N>),
     // The second input's range runs the actions of its signal type.
     .post_edit = Pick<N>(kPair, Named("post_edit_Param_AI_SignalType_1_offline",
                                       "post_edit_Param_AI_SignalType_1_online"))},
    {.name = "Connection",
     .label = "Connection|de|Anschlussart",
     .help = "Connection|de|Anschlussart",
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kConnection)},
    {.name = "Unit",
     .label = "Unit|de|Einheit",
     .help = "Unit|de|Einheit",
     .classes = C({8}), .handling = kWriteLock,
     .type = Ascii(5),
     .post_edit = kPairOnlineFirst},
    {.name = "TempUnit",
     .label = "Temp. unit|de|Temperatureinheit",
     .help = Pick<N>("Temp. unit|de|Temperatureinheit",
                     "Temperature unit|de|Auswahl der Temperatureinheit"),
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kTemperatureUnit),
     .post_edit = kPair},
    {.name = "DecimalPoint",
     .label = "Decimal places|de|Nachkommastellen",
     .help = Pick<N>("Number of places after decimal point for value indication of the according "
                     "channel value.|de|Anzahl der Nachkommastellen für die Anzeige des Messwertes "
                     "bzw. des entsprechenden Kanalwertes.",
                     "Number of places after decimal point for value indication of the according "
                     "channel value|de|Anzahl der Nachkommastellen für die Anzeige des Messwertes "
                     "bzw. des entsprechenden Kanalwertes."),
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kDecimalPlaces),
     .post_edit = Named(Pick<N>("post_edit_set_AI1_decimal_places",
                                "post_edit_set_AI2_decimal_places"))},
    {.name = "LowerRange",
     .label = "Lower range value|de|Anfang Messbereich",
     .help = "Lower point of working range|de|Untere Bereichsgrenze",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kInputDecimals<N>, L(-99999), L(99999)),
     .post_edit = kPair,
     .unit = UnitOf(kInputUnit[N])},
    {.name = "UpperRange",
     .label = "Upper range value|de|Ende Messbereich",
     .help = "Upper point of working range|de|Obere Bereichsgrenze",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kInputDecimals<N>, L(-99999), L(99999)),
     .post_edit = kPair,
     .unit = UnitOf(kInputUnit[N])},
    {.name = "LowerBar",
     .label = Pick<N>("Bargraph 0%|de|Bargraph 0",
                      "Bargraph 0%|de|Bargraph 0%"),
     .help = "Lower range of bargraph|de|Untere Grenze des Bargraphs",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kInputDecimals<N>, L(-99999), L(99999)),
     .unit = UnitOf(kInputUnit[N])},
    {.name = "UpperBar",
     .label = Pick<N>("Bargraph 100%|de|Bargraph 100",
                      "Bargraph 100%|de|Bargraph 100%"),
     .help = "Upper range of bargraph|de|Obere Grenze des Bargraphs",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kInputDecimals<N>, L(-99999), L(99999)),
     .unit = UnitOf(kInputUnit[N])},
    {.name = "Offset",
     .label = "Offset|de|Offset",
     .help = "Offset is the correction value, offset value will be  added to the channel "
             "value|de|Offset ist ein Korrekturwert, dieser wird auf den Wert des "
             "entsprechenden Kanals aufaddiert",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kInputDecimals<N>),
     .unit = UnitOf(kInputUnit[N])},
    {.name = "Damping",
     .label = "Damping|de|Dämpfung",
     .help = "Damping|de|Dämpfung",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kInputDecimals<N>, L(0), L(999.9)),
     .unit = UnitText("s")},
    {.name = "RefJunction",
     .label = "Reference junction|de|Vergleichsmessstelle",
     .help = "Type of reference junction|de|Art der Vergleichsmessstelle",
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kReferenceJunction)},
    {.name = "ConstRefPT",
     .label = "Fixed reference junction|de|Feste Vergleichsstellen Temp.",
     .help = Pick<N>("Value of constant junction used as reference|de|Fest vorgegebener Wert als "
                     "Referenzwert",
                     "Constant junction - value is used as reference Value of constant junction "
                     "used as reference|de|Konstante Temperatur - der entsprechende Wert wird als "
                     "fest vorgegebener Referenzwert verwendet"),
     .classes = C({8}), .handling = kWriteLock,
     .type = FloatLimitedBy(kInputDecimals<N>, &rules::RefJunctionLimits<N>),
     .unit = UnitOf(kInputUnit[N])},
    {.name = "RefJunc_Offset",
     .label = "Offset reference junction|de|Offset Vergleichsmessstelle",
     .help = "Correction factor offset for temperature compensation of both analog "
             "channels. The higher the value the higher is the correction of the "
             "temperature compensation for thermocouples.|de|Offset des Korrekturfaktors "
             "für die Temperatur Kompensation beider Analogkarten. Je größer der Wert desto "
             "größer ist die Korrektur der Temperatur-Kompensation bei Thermoelementen.",
     .classes = C({8}), .handling = Pick<N>(kWriteLock, kServiceLock),
     .type = Float(kInputDecimals<N>),
     .unit = Pick<N>(UnitOf(kInputUnit[0]), UnitText("°C"))},
    {.name = "FailMode",
     .label = "Failure mode|de|Fehlerverhalten",
     .help = "Failure behaviour of channel|de|Fehlerverhalten des Kanals",
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kInputFailMode)},
    {.name = "FailValue",
     .label = "Failure value|de|Fehlerwert",
     .help = "Value used as fixed failure value|de|Fest vorgegebener Fehlerwert",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kInputDecimals<N>),
     .unit = UnitOf(kInputUnit[N])},
    {.name = "FailDelay",
     .label = "Delay time for error|de|Verzögerungszeit für Fehler",
     .help = "Delay time for error|de|Verzögerungszeit für Fehler",
     .classes = C({8}), .handling = kWriteLock,
     .type = Unsigned2()},
    {.name = "Namur",
     .label = "Namur NE43|de|Namur NE43",
     .help = "Failur behavior according to Namur NE43 suggestions|de|Fehlerverhalten "
             "entsprechend Namur NE43 Empfehlungen",
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kOnOff)},
    {.name = "OpenCircuit",
     .label = "Open circuit detection|de|Leitungsbrucherkennung",
     .help = "Activate open circuit detection|de|Leitungsbrucherkennung aktivieren",
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kOnOff)},
    {.name = "Tag",
     .label = "Channel tag|de|Kanalbezeichnung",
     .help = Pick<N>("TAG - name of channel. TAG of analog input 1 is used as device tag|de|TAG - "
                     "Kanalbezeichnung. Die Kanalbezeichnung des Analogkanals 1 enstpricht der "
                     "Gerätebezeichnung",
                     "TAG - Name of channel. TAG of analog input 1 is used as device tag|de|TAG - "
                     "Kanalbezeichnung. Die Kanalbezeichnung des Analogkanals 1 enstpricht der "
                     "Gerätebezeichnung"),
     .classes = C({8}), .handling = kWriteLock,
     .type = Ascii(12),
     .post_edit = kPair},
    {.name = "AllowReset",
     .label = "Allow reset|de|Reset freigeben",
     .help = "Allow reset of min/max-values without user code|de|Rücksetzen der "
             "Min/Max-Werte ohne Passwortschutz erlauben",
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kNoYes)},
    {.name = "ResetMinMax",
     .label = "Reset min/max-values|de|Reset Min/Max-Werte",
     .help = Pick<N>("Reset min/max-values of analog input|de|Zurücksetzen der Min/Max-Werte des "
                     "Analogkanals",
                     "Reset min/max-values of Kanals|de|Zurücksetzen der Min/Max-Werte des Kanals"),
     .classes = C({8}), .handling = kWriteLock,
     .type = Enum(2, kNoYes),
     .post_write = kPair},
};

// The range of each input under a second name. Both take the decimal places
// of the first input, each its own unit.
template <int N>
constexpr VarDef kRangeMirror[] = {
    {.name = "LowerRange",
     .label = Pick<N>("AI1: Lower range value|de|AI1: Anfang Messbereich",
                      "AI2: Lower range value|de|AI2: Anfang Messbereich"),
     .help = "Lower point of working range|de|Untere Bereichsgrenze",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kInputDecimals<0>, L(-99999), L(99999)),
     .post_edit = kPair,
     .unit = UnitOf(kInputUnit[N])},
    {.name = "UpperRange",
     .label = Pick<N>("AI1: upper range value|de|AI1: Ende Messbereich",
                      "AI2: Upper range value|de|AI2: Ende Messbereich"),
     .help = "Upper point of working range|de|Obere Bereichsgrenze",
     .classes = C({8}), .handling = kWriteLock,
     .type = Float(kInputDecimals<0>, L(-99999), L(99999)),
     .post_edit = kPair,
     .unit = UnitOf(kInputUnit[N])},
};

}  // namespace

// Appends the analog input rows to the store in four tables: the first input, the second input,
// then each input's range mirror. Each row's name is prefix + member + suffix, and the store keeps
// the composed text that the row views. For example, member LowerRange with "Param_AI_" and "_0"
// becomes Param_AI_LowerRange_0.
void AddAnalogInputs(RowStore& store) {
  // First input: all 23 members under the suffix _0, such as Param_AI_Tag_0. LowerRange,
  // UpperRange and both bargraph bounds are limited to -99999..99999, and Damping to 0..999.9 s.
  store.AddTable(kAnalogInput<0>, "Param_AI_", "_0");
  // Second input: the same 23 members under the suffix _1, built from the N = 1 table. SignalRange
  // here runs post_edit_Param_AI_SignalType_1_offline/online instead of a pair of its own.
  store.AddTable(kAnalogInput<1>, "Param_AI_", "_1");
  // Mirror of the first input's range: Param_AI_LowerRange_AI1 and Param_AI_UpperRange_AI1. They
  // use unit Param_AI_Unit_0 and the first input's decimal places.
  store.AddTable(kRangeMirror<0>, "Param_AI_", "_AI1");
  // Mirror of the second input's range: Param_AI_LowerRange_AI2 and Param_AI_UpperRange_AI2. They
  // use unit Param_AI_Unit_1 but still kInputDecimals<0>, whereas Param_AI_LowerRange_1 uses
  // kInputDecimals<1>.
  store.AddTable(kRangeMirror<1>, "Param_AI_", "_AI2");
}

}  // namespace quendal::variables::channels
