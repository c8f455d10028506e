// Validity of the channel parameters: analog inputs, calculated values,
// linearisation points, analog outputs and relays. A channel that is off
// makes its settings invalid; settings that only apply to one kind of
// signal, calculation, failure mode or relay function follow that selector.
#include <iterator>
#include <vector>

#include "catalog/names.h"
#include "validity/predicates.h"
#include "validity/rules.h"

namespace quendal::validity {
namespace {

using namespace when;
// Short aliases keep each row of the table on one line. Every Conditional row names a predicate
// from the when namespace. That predicate takes a catalog::Reader and reads the channel's selector
// to decide the row.
constexpr Kind kConditional = Kind::Conditional;
// Always rows give only a name and a kind, with no predicate, so no selector is read for them.
constexpr Kind kAlways = Kind::Always;

// The template argument picks the channel: 0 for a name ending _0, or for the _AI1 and Math1
// names, and 1 for the second channel. For example, with Param_AI_SignalType_0 = 4 and
// Param_AI_RefJunction_0 = 0, Param_AI_RefJunc_Offset_0 is valid through
// InternalReferenceJunction<0>. Param_AI_ConstRefPT_0 is not, because it needs junction 1, and
// Param_AI_Connection_0 is not, because it needs type 3. Every selector row at the end is Always,
// so a selector's validity never depends on another read.
constexpr Rule kRules[] = {
    // Analog input 1
    {"Param_AI_AllowReset_0", kConditional, &InputOn<0>},
    {"Param_AI_Damping_0", kConditional, &InputOn<0>},
    {"Param_AI_DecimalPoint_0", kConditional, &InputOn<0>},
    {"Param_AI_FailMode_0", kConditional, &InputOn<0>},
    {"Param_AI_LowerBar_0", kConditional, &InputOn<0>},
    {"Param_AI_Offset_0", kConditional, &InputOn<0>},
    {"Param_AI_ResetMinMax_0", kConditional, &InputOn<0>},
    {"Param_AI_SignalRange_0", kConditional, &InputOn<0>},
    {"Param_AI_Tag_0", kConditional, &InputOn<0>},
    {"Param_AI_UpperBar_0", kConditional, &InputOn<0>},
    {"Param_AI_Connection_0", kConditional, &InputIsRtd<0>},
    {"Param_AI_RefJunction_0", kConditional, &InputIsThermocouple<0>},
    {"Param_AI_ConstRefPT_0", kConditional, &FixedReferenceJunction<0>},
    {"Param_AI_RefJunc_Offset_0", kConditional, &InternalReferenceJunction<0>},
    {"Param_AI_FailValue_0", kConditional, &InputFailsToFixedValue<0>},
    {"Param_AI_Namur_0", kConditional, &InputNamurRange<0>},
    {"Param_AI_OpenCircuit_0", kConditional, &InputOpenCircuitRange<0>},
    {"Param_AI_FailDelay_0", kConditional, &InputFailureDetected<0>},
    {"Param_AI_LowerRange_0", kConditional, &InputRangeScalable<0>},
    {"Param_AI_UpperRange_0", kConditional, &InputRangeScalable<0>},
    {"Param_AI_Unit_0", kConditional, &InputHasUnitText<0>},
    {"Param_AI_TempUnit_0", kConditional, &InputHasTemperatureUnit<0>},
    {"Param_AI_LowerRange_AI1", kConditional, &DifferentialInput<0>},
    {"Param_AI_UpperRange_AI1", kConditional, &DifferentialInput<0>},
    // Analog input 2
    {"Param_AI_AllowReset_1", kConditional, &InputOn<1>},
    {"Param_AI_Damping_1", kConditional, &InputOn<1>},
    {"Param_AI_DecimalPoint_1", kConditional, &InputOn<1>},
    {"Param_AI_FailMode_1", kConditional, &InputOn<1>},
    {"Param_AI_LowerBar_1", kConditional, &InputOn<1>},
    {"Param_AI_Offset_1", kConditional, &InputOn<1>},
    {"Param_AI_ResetMinMax_1", kConditional, &InputOn<1>},
    {"Param_AI_SignalRange_1", kConditional, &InputOn<1>},
    {"Param_AI_Tag_1", kConditional, &InputOn<1>},
    {"Param_AI_UpperBar_1", kConditional, &InputOn<1>},
    {"Param_AI_Connection_1", kConditional, &InputIsRtd<1>},
    {"Param_AI_RefJunction_1", kConditional, &InputIsThermocouple<1>},
    {"Param_AI_ConstRefPT_1", kConditional, &FixedReferenceJunction<1>},
    {"Param_AI_RefJunc_Offset_1", kConditional, &InternalReferenceJunction<1>},
    {"Param_AI_FailValue_1", kConditional, &InputFailsToFixedValue<1>},
    {"Param_AI_Namur_1", kConditional, &InputNamurRange<1>},
    {"Param_AI_OpenCircuit_1", kConditional, &InputOpenCircuitRange<1>},
    {"Param_AI_FailDelay_1", kConditional, &InputFailureDetected<1>},
    {"Param_AI_LowerRange_1", kConditional, &InputRangeScalable<1>},
    {"Param_AI_UpperRange_1", kConditional, &InputRangeScalable<1>},
    {"Param_AI_Unit_1", kConditional, &InputHasUnitText<1>},
    {"Param_AI_TempUnit_1", kConditional, &InputHasTemperatureUnit<1>},
    {"Param_AI_LowerRange_AI2", kConditional, &DifferentialInput<1>},
    {"Param_AI_UpperRange_AI2", kConditional, &DifferentialInput<1>},
    // Calculated value 1
    {"Param_Calc_AllowReset_0", kConditional, &CalcOn<0>},
    {"Param_Calc_DecimalPoint_0", kConditional, &CalcOn<0>},
    {"Param_Calc_FailMode_0", kConditional, &CalcOn<0>},
    {"Param_Calc_Faktor_0", kConditional, &CalcOn<0>},
    {"Param_Calc_LowerBar_0", kConditional, &CalcOn<0>},
    {"Param_Calc_Offset_0", kConditional, &CalcOn<0>},
    {"Param_Calc_ResetMinMax_0", kConditional, &CalcOn<0>},
    {"Param_Calc_Tag_0", kConditional, &CalcOn<0>},
    {"Param_Calc_Unit_0", kConditional, &CalcOn<0>},
    {"Param_Calc_UpperBar_0", kConditional, &CalcOn<0>},
    {"Param_Calc_FailValue_0", kConditional, &CalcFailsToFixedValue<0>},
    {"Param_Calc_LinCount_0", kConditional, &CalcFromTypeFour<0>},
    {"Param_Math1_Calc_Faktor", kConditional, &DifferentialCalc<0>},
    // Calculated value 2
    {"Param_Calc_AllowReset_1", kConditional, &CalcOn<1>},
    {"Param_Calc_DecimalPoint_1", kConditional, &CalcOn<1>},
    {"Param_Calc_FailMode_1", kConditional, &CalcOn<1>},
    {"Param_Calc_Faktor_1", kConditional, &CalcOn<1>},
    {"Param_Calc_LowerBar_1", kConditional, &CalcOn<1>},
    {"Param_Calc_Offset_1", kConditional, &CalcOn<1>},
    {"Param_Calc_ResetMinMax_1", kConditional, &CalcOn<1>},
    {"Param_Calc_Tag_1", kConditional, &CalcOn<1>},
    {"Param_Calc_Unit_1", kConditional, &CalcOn<1>},
    {"Param_Calc_UpperBar_1", kConditional, &CalcOn<1>},
    {"Param_Calc_FailValue_1", kConditional, &CalcFailsToFixedValue<1>},
    {"Param_Math2_Calc_LinCount", kConditional, &CalcFromTypeFour<1>},
    {"Param_Calc_LinCount_1", kConditional, &CalcFromTypeFour<1>},
    {"Param_Math2_Calc_LowerBar", kConditional, &DifferentialCalc<1>},
    {"Param_Math2_Calc_Unit", kConditional, &DifferentialCalc<1>},
    {"Param_Math2_Calc_UpperBar", kConditional, &DifferentialCalc<1>},
    // Analog output 1
    {"Param_AO_FailMode_0", kConditional, &OutputOn<0>},
    {"Param_AO_LowerRange_0", kConditional, &OutputOn<0>},
    {"Param_AO_SignalType_0", kConditional, &OutputOn<0>},
    {"Param_AO_UpperRange_0", kConditional, &OutputOn<0>},
    {"Param_AO_FailValue_0", kConditional, &OutputFailsToFixedValue<0>},
    // Analog output 2
    {"Param_AO_FailMode_1", kConditional, &OutputOn<1>},
    {"Param_AO_LowerRange_1", kConditional, &OutputOn<1>},
    {"Param_AO_SignalType_1", kConditional, &OutputOn<1>},
    {"Param_AO_UpperRange_1", kConditional, &OutputOn<1>},
    {"Param_AO_FailValue_1", kConditional, &OutputFailsToFixedValue<1>},
    // Relay 1
    {"Param_Relay_Delay_0", kConditional, &RelayOn<0>},
    {"Param_Relay_Mode_0", kConditional, &RelayOn<0>},
    {"Param_Relay_FailMode_0", kConditional, &RelayWatchesValue<0>},
    {"Param_Relay_Function_0", kConditional, &RelayWatchesValue<0>},
    {"Param_Relay_Hysteresis_0", kConditional, &RelayWatchesValue<0>},
    {"Param_Relay_SetPoint_0", kConditional, &RelayWatchesValue<0>},
    {"Param_Relay_SetPoint2_0", kConditional, &RelayBandFunction<0>},
    {"Param_Relay_TimeBase_0", kConditional, &RelayGradientFunction<0>},
    // Relay 2
    {"Param_Relay_Delay_1", kConditional, &RelayOn<1>},
    {"Param_Relay_Mode_1", kConditional, &RelayOn<1>},
    {"Param_Relay_FailMode_1", kConditional, &RelayWatchesValue<1>},
    {"Param_Relay_Function_1", kConditional, &RelayWatchesValue<1>},
    {"Param_Relay_Hysteresis_1", kConditional, &RelayWatchesValue<1>},
    {"Param_Relay_SetPoint_1", kConditional, &RelayWatchesValue<1>},
    {"Param_Relay_SetPoint2_1", kConditional, &RelayBandFunction<1>},
    {"Param_Relay_TimeBase_1", kConditional, &RelayGradientFunction<1>},

    // The selectors themselves are always valid.
    {"Param_AI_SignalType_1", kAlways},
    {"Param_Calc_Type_1", kAlways},
    {"Param_AO_Source_1", kAlways},
    {"Param_Relay_Source_1", kAlways},
    {"Param_Relay_Source_0", kAlways},
    {"Param_AO_Source_0", kAlways},
    {"Param_Calc_Type_0", kAlways},
    {"Param_AI_SignalType_0", kAlways},
};

// The linearisation points Param_Calc_LinX_k_n and Param_Calc_LinY_k_n are
// always valid, except Param_Calc_LinY_31_0: its rule leaves the validity as
// the host holds it.
constexpr std::string_view kUntouchedPoint = "Param_Calc_LinY_31_0";

// The test uses only the prefix. Any catalog name that begins with Param_Calc_LinX_ or
// Param_Calc_LinY_ counts, whatever indices follow it. Param_Calc_LinCount_0 fails, because C
// follows Lin, so it keeps only its table rule.
bool IsLinearisationPoint(std::string_view name) {
  return name.starts_with("Param_Calc_LinX_") || name.starts_with("Param_Calc_LinY_");
}

// The fixed table is copied first. After it comes one rule for each linearisation point, in the
// order catalog::kVariableNames lists them. The points are therefore never written out by hand,
// and the table holds none of them, so no name gets two rules from here.
std::vector<Rule> Gather() {
  std::vector<Rule> rules(std::begin(kRules), std::end(kRules));
  // Names that are not points are skipped. Their rules, if they have any, come from the table or
  // from the other rule sets.
  for (std::string_view name : catalog::kVariableNames) {
    if (!IsLinearisationPoint(name)) continue;
    // Exactly one name becomes Untouched and the rest become Always. If the catalog lacked
    // Param_Calc_LinY_31_0, every point would be Always. Like the Always table rows, these
    // two-field rules carry no predicate.
    rules.push_back({name, name == kUntouchedPoint ? Kind::Untouched : Kind::Always});
  }
  return rules;
}

}  // namespace

// The rules are built on the first call only. A function-local static is initialised once, even
// when first calls run at the same time. Unlike the other two sets, this one cannot be a constexpr
// array, because it depends on walking the catalog.
std::span<const Rule> ChannelRules() {
  // The span returned views this static vector. It stays valid for the rest of the program, and
  // every call sees the same rules.
  static const std::vector<Rule> rules = Gather();
  return rules;
}

}  // namespace quendal::validity
