// The validity rules, both ways: for every condition, settings under which
// its variables are valid and settings under which they are not, on both
// channels; the variables each rule reads, in the order of its expression;
// and the constant and untouched rules.
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalog/names.h"
#include "catalog/registry.h"
#include "tests/support/fixture.h"
#include "variables/catalogue.h"

namespace {

using testing_support::LoadHost;

// Selector names; "{n}" is the channel the rule belongs to, "{m}" the other one.
constexpr const char* kType = "Param_AI_SignalType_{n}";
// Used only in negative cases: switching on the other channel's selector must leave this channel's
// variables invalid.
constexpr const char* kOtherType = "Param_AI_SignalType_{m}";
// One selector for conditions on SignalRange; a condition that compares it twice lists it twice in
// reads.
constexpr const char* kRange = "Param_AI_SignalRange_{n}";
// RefJunction separates ConstRefPT (1) from RefJunc_Offset (0) in the table below.
constexpr const char* kJunction = "Param_AI_RefJunction_{n}";
constexpr const char* kInputFail = "Param_AI_FailMode_{n}";
constexpr const char* kNamur = "Param_AI_Namur_{n}";
constexpr const char* kOpenCircuit = "Param_AI_OpenCircuit_{n}";
constexpr const char* kInputReset = "Param_AI_AllowReset_{n}";
// The other channel's AllowReset, set in a case that must stay invalid.
constexpr const char* kOtherInputReset = "Param_AI_AllowReset_{m}";
// Has no mark, so ForChannel returns it unchanged on both channels.
constexpr const char* kApplication = "Param_Application";
constexpr const char* kCalc = "Param_Calc_Type_{n}";
constexpr const char* kOtherCalc = "Param_Calc_Type_{m}";
constexpr const char* kCalcFail = "Param_Calc_FailMode_{n}";
constexpr const char* kCalcReset = "Param_Calc_AllowReset_{n}";
// Fixed channel names without a mark; the conditions that read them list variables on channel 0
// only, whichever channel the loop is on.
constexpr const char* kCalcOne = "Param_Calc_Type_0";
constexpr const char* kCalcTwo = "Param_Calc_Type_1";
constexpr const char* kOutput = "Param_AO_Source_{n}";
constexpr const char* kOtherOutput = "Param_AO_Source_{m}";
constexpr const char* kOutputFail = "Param_AO_FailMode_{n}";
// Relay selectors; Relay_Function separates SetPoint2 (3 or 4) from TimeBase (2) in the table.
constexpr const char* kRelay = "Param_Relay_Source_{n}";
constexpr const char* kOtherRelay = "Param_Relay_Source_{m}";
constexpr const char* kFunction = "Param_Relay_Function_{n}";
// Device-wide options without a mark; their conditions, like the fixed Calc_Type ones, list
// variables on channel 0 only.
constexpr const char* kHW = "Param_HW_Options";
constexpr const char* kFCHW = "Param_FC_HW_Options";

// One setting of selectors and the outcome expected for every variable of the condition on the
// channel being tested.
struct Case {
  std::vector<std::pair<std::string, double>> sets;  // everything else holds nothing
  bool valid;
};

// variables[n] holds the names checked on channel n, where 0 is the first channel; an empty list
// means the condition has variables on one channel only. reads holds one entry per reference in
// the expression, so "SignalRange is 8 or 9" lists SignalRange twice.
struct Condition {
  std::string when;  // as the device description states it
  std::array<std::vector<std::string>, 2> variables;  // channel 1, channel 2
  std::vector<std::string> reads;                     // in the order of the expression
  std::vector<Case> cases;
};

// Built on the first call and kept. The cases expect an unset selector to compare as 0: SignalType
// 4 alone is valid for "RefJunction = 0", and nothing set is invalid for "SignalType is not 0".
// They also expect signed comparisons: SignalType -1 passes "is less than 3" and SignalRange -3
// passes "at most 1". The test below expects the table to name 121 variables in all.
const std::vector<Condition>& Conditions() {
  static const std::vector<Condition> table = {
      {"SignalType is not 0",
       {{{"Param_ActAI1", "Param_DispAI1", "Param_AI_AllowReset_0", "Param_AI_Damping_0",
          "Param_AI_DecimalPoint_0", "Param_AI_FailMode_0", "Param_AI_LowerBar_0",
          "Param_AI_Offset_0", "Param_AI_ResetMinMax_0", "Param_AI_SignalRange_0",
          "Param_AI_Tag_0", "Param_AI_UpperBar_0"},
         {"Param_ActAI2", "Param_DispAI2", "Param_AI_AllowReset_1", "Param_AI_Damping_1",
          "Param_AI_DecimalPoint_1", "Param_AI_FailMode_1", "Param_AI_LowerBar_1",
          "Param_AI_Offset_1", "Param_AI_ResetMinMax_1", "Param_AI_SignalRange_1",
          "Param_AI_Tag_1", "Param_AI_UpperBar_1"}}},
       {kType},
       {{{}, false},
        {{{kType, 1}}, true},
        {{{kType, 4}}, true},
        {{{kType, -1}}, true},
        {{{kOtherType, 1}}, false}}},
      {"SignalType = 3",
       {{{"Param_AI_Connection_0"}, {"Param_AI_Connection_1"}}},
       {kType},
       {{{{kType, 3}}, true}, {{{kType, 4}}, false}, {{}, false}, {{{kOtherType, 3}}, false}}},
      {"SignalType = 4",
       {{{"Param_AI_RefJunction_0"}, {"Param_AI_RefJunction_1"}}},
       {kType},
       {{{{kType, 4}}, true}, {{{kType, 3}}, false}, {{}, false}}},
      {"SignalType = 4 and RefJunction = 1",
       {{{"Param_AI_ConstRefPT_0"}, {"Param_AI_ConstRefPT_1"}}},
       {kType, kJunction},
       {{{{kType, 4}, {kJunction, 1}}, true},
        {{{kType, 4}, {kJunction, 0}}, false},
        {{{kType, 4}, {kJunction, 2}}, false},
        {{{kType, 3}, {kJunction, 1}}, false}}},
      {"SignalType = 4 and RefJunction = 0",
       {{{"Param_AI_RefJunc_Offset_0"}, {"Param_AI_RefJunc_Offset_1"}}},
       {kType, kJunction},
       {{{{kType, 4}}, true}, {{{kType, 4}, {kJunction, 1}}, false}, {{{kType, 1}}, false}}},
      {"SignalType is not 0 and FailMode = 1",
       {{{"Param_AI_FailValue_0"}, {"Param_AI_FailValue_1"}}},
       {kType, kInputFail},
       {{{{kType, 1}, {kInputFail, 1}}, true},
        {{{kType, 1}, {kInputFail, 0}}, false},
        {{{kInputFail, 1}}, false}}},
      {"SignalType is not 0 and SignalRange is at most 1",
       {{{"Param_AI_Namur_0"}, {"Param_AI_Namur_1"}}},
       {kType, kRange},
       {{{{kType, 1}}, true},
        {{{kType, 1}, {kRange, 1}}, true},
        {{{kType, 1}, {kRange, -3}}, true},
        {{{kType, 1}, {kRange, 2}}, false},
        {{{kRange, 0}}, false}}},
      {"SignalType is not 0 and SignalRange is 8 or 9",
       {{{"Param_AI_OpenCircuit_0"}, {"Param_AI_OpenCircuit_1"}}},
       {kType, kRange, kRange},
       {{{{kType, 2}, {kRange, 8}}, true},
        {{{kType, 2}, {kRange, 9}}, true},
        {{{kType, 2}, {kRange, 10}}, false},
        {{{kRange, 8}}, false}}},
      {"SignalType is not 0 and either (Namur = 0 and SignalRange is 0 or 1) or "
       "(OpenCircuit = 0 and SignalRange is 8 or 9)",
       {{{"Param_AI_FailDelay_0"}, {"Param_AI_FailDelay_1"}}},
       {kType, kNamur, kRange, kRange, kOpenCircuit, kRange, kRange},
       {{{{kType, 1}}, true},
        {{{kType, 1}, {kRange, 1}}, true},
        {{{kType, 1}, {kRange, 1}, {kNamur, 1}}, false},
        {{{kType, 1}, {kRange, 0}, {kNamur, 1}, {kOpenCircuit, 0}}, false},
        {{{kType, 2}, {kRange, 8}}, true},
        {{{kType, 2}, {kRange, 9}, {kNamur, 1}}, true},
        {{{kType, 2}, {kRange, 9}, {kOpenCircuit, 1}}, false},
        {{{kType, 2}, {kRange, 5}}, false},
        {{{kType, 3}, {kRange, 41}}, false},
        {{{kRange, 0}}, false}}},
      {"SignalType is not 0 and (SignalType is less than 3 or SignalRange = 41)",
       {{{"Param_AI_LowerRange_0", "Param_AI_UpperRange_0"},
         {"Param_AI_LowerRange_1", "Param_AI_UpperRange_1"}}},
       {kType, kType, kRange},
       {{{{kType, 1}}, true},
        {{{kType, 2}}, true},
        {{{kType, -1}}, true},
        {{{kType, 3}}, false},
        {{{kType, 3}, {kRange, 41}}, true},
        {{{kType, 4}, {kRange, 41}}, true},
        {{{kRange, 41}}, false}}},
      {"SignalType is 1 or 2, or SignalRange = 41",
       {{{"Param_AI_Unit_0"}, {"Param_AI_Unit_1"}}},
       {kType, kType, kRange},
       {{{{kType, 1}}, true},
        {{{kType, 2}}, true},
        {{{kType, 3}}, false},
        {{{kType, 3}, {kRange, 41}}, true},
        // Switched off, the unit stays valid while the range still holds 41.
        {{{kRange, 41}}, true},
        {{}, false}}},
      {"SignalType is 3 or 4, and SignalRange is not 41",
       {{{"Param_AI_TempUnit_0"}, {"Param_AI_TempUnit_1"}}},
       {kType, kType, kRange},
       {{{{kType, 3}}, true},
        {{{kType, 4}, {kRange, 30}}, true},
        {{{kType, 3}, {kRange, 41}}, false},
        {{{kType, 1}}, false},
        {{}, false}}},
      {"SignalType is not 0 and AllowReset = 1",
       {{{"Param_DAI1_ResetMinMax"}, {"Param_DAI2_ResetMinMax"}}},
       {kType, kInputReset},
       {{{{kType, 1}, {kInputReset, 1}}, true},
        {{{kType, 1}, {kInputReset, 2}}, false},
        {{{kType, 1}, {kOtherInputReset, 1}}, false},
        {{{kInputReset, 1}}, false}}},
      {"Application = 0 and SignalType is not 0",
       {{{"Param_AI_LowerRange_AI1", "Param_AI_UpperRange_AI1"},
         {"Param_AI_LowerRange_AI2", "Param_AI_UpperRange_AI2"}}},
       {kApplication, kType},
       {{{{kType, 1}}, true},
        {{{kType, 1}, {kApplication, 1}}, false},
        {{{kType, 1}, {kApplication, 2}}, false},
        {{{kOtherType, 1}}, false}}},
      {"Calc_Type is not 0",
       {{{"Param_ActM1", "Param_DispCalc1", "Param_Calc_AllowReset_0", "Param_Calc_DecimalPoint_0",
          "Param_Calc_FailMode_0", "Param_Calc_Faktor_0", "Param_Calc_LowerBar_0",
          "Param_Calc_Offset_0", "Param_Calc_ResetMinMax_0", "Param_Calc_Tag_0",
          "Param_Calc_Unit_0", "Param_Calc_UpperBar_0"},
         {"Param_ActM2", "Param_DispCalc2", "Param_Calc_AllowReset_1", "Param_Calc_DecimalPoint_1",
          "Param_Calc_FailMode_1", "Param_Calc_Faktor_1", "Param_Calc_LowerBar_1",
          "Param_Calc_Offset_1", "Param_Calc_ResetMinMax_1", "Param_Calc_Tag_1",
          "Param_Calc_Unit_1", "Param_Calc_UpperBar_1"}}},
       {kCalc},
       {{{{kCalc, 1}}, true}, {{{kCalc, 7}}, true}, {{}, false}, {{{kOtherCalc, 1}}, false}}},
      {"Calc_Type is not 0 and Calc_FailMode = 1",
       {{{"Param_Calc_FailValue_0"}, {"Param_Calc_FailValue_1"}}},
       {kCalc, kCalcFail},
       {{{{kCalc, 2}, {kCalcFail, 1}}, true},
        {{{kCalc, 2}}, false},
        {{{kCalcFail, 1}}, false}}},
      {"Calc_Type is not 0 and Calc_AllowReset = 1",
       {{{"Param_DCalc1_ResetMinMax"}, {"Param_DCalc2_ResetMinMax"}}},
       {kCalc, kCalcReset},
       {{{{kCalc, 3}, {kCalcReset, 1}}, true},
        {{{kCalc, 3}}, false},
        {{{kCalcReset, 1}}, false}}},
      {"Calc_Type is at least 4",
       {{{"Param_Calc_LinCount_0"}, {"Param_Math2_Calc_LinCount", "Param_Calc_LinCount_1"}}},
       {kCalc},
       {{{{kCalc, 3}}, false},
        {{{kCalc, 4}}, true},
        {{{kCalc, 7}}, true},
        {{{kCalc, 21}}, true},
        {{}, false}}},
      {"Calc_Type_0 = 4",
       {{{"StatusCallback_00"}, {}}},
       {kCalcOne},
       {{{{kCalcOne, 4}}, true},
        {{{kCalcOne, 5}}, false},
        {{{kCalcOne, 7}}, false},
        {{{kCalcTwo, 4}}, false}}},
      {"Calc_Type_1 is 5 or 6",
       {{{"StatusCallback_01"}, {}}},
       {kCalcTwo, kCalcTwo},
       {{{{kCalcTwo, 5}}, true},
        {{{kCalcTwo, 6}}, true},
        {{{kCalcTwo, 4}}, false},
        {{{kCalcTwo, 7}}, false},
        {{{kCalcOne, 5}}, false}}},
      {"Application = 0 and Calc_Type is not 0",
       {{{"Param_Math1_Calc_Faktor"},
         {"Param_Math2_Calc_LowerBar", "Param_Math2_Calc_Unit", "Param_Math2_Calc_UpperBar"}}},
       {kApplication, kCalc},
       {{{{kCalc, 1}}, true},
        {{{kCalc, 1}, {kApplication, 1}}, false},
        {{{kOtherCalc, 1}}, false}}},
      {"AO_Source is not 0",
       {{{"Param_AO_FailMode_0", "Param_AO_LowerRange_0", "Param_AO_SignalType_0",
          "Param_AO_UpperRange_0"},
         {"Param_AO_FailMode_1", "Param_AO_LowerRange_1", "Param_AO_SignalType_1",
          "Param_AO_UpperRange_1"}}},
       {kOutput},
       {{{{kOutput, 1}}, true}, {{{kOutput, 4}}, true}, {{}, false}, {{{kOtherOutput, 1}}, false}}},
      {"AO_Source is not 0 and AO_FailMode = 2",
       {{{"Param_AO_FailValue_0"}, {"Param_AO_FailValue_1"}}},
       {kOutput, kOutputFail},
       {{{{kOutput, 3}, {kOutputFail, 2}}, true},
        {{{kOutput, 3}, {kOutputFail, 1}}, false},
        {{{kOutputFail, 2}}, false}}},
      {"Relay_Source is not 0",
       {{{"Param_Relay_Delay_0", "Param_Relay_Mode_0"}, {"Param_Relay_Delay_1", "Param_Relay_Mode_1"}}},
       {kRelay},
       {{{{kRelay, 1}}, true}, {{{kRelay, 5}}, true}, {{}, false}, {{{kOtherRelay, 1}}, false}}},
      {"Relay_Source is neither 0 nor 5",
       {{{"Param_Relay_FailMode_0", "Param_Relay_Function_0", "Param_Relay_Hysteresis_0",
          "Param_Relay_SetPoint_0"},
         {"Param_Relay_FailMode_1", "Param_Relay_Function_1", "Param_Relay_Hysteresis_1",
          "Param_Relay_SetPoint_1"}}},
       {kRelay, kRelay},
       {{{{kRelay, 1}}, true},
        {{{kRelay, 4}}, true},
        {{{kRelay, 6}}, true},
        {{{kRelay, 5}}, false},
        {{}, false}}},
      {"Relay_Source is not 0 and Relay_Function is 3 or 4",
       {{{"Param_Relay_SetPoint2_0"}, {"Param_Relay_SetPoint2_1"}}},
       {kRelay, kFunction, kFunction},
       {{{{kRelay, 1}, {kFunction, 3}}, true},
        {{{kRelay, 1}, {kFunction, 4}}, true},
        {{{kRelay, 1}, {kFunction, 2}}, false},
        // As written, an error source does not exclude it.
        {{{kRelay, 5}, {kFunction, 3}}, true},
        {{{kFunction, 3}}, false}}},
      {"Relay_Source is not 0 and Relay_Function = 2",
       {{{"Param_Relay_TimeBase_0"}, {"Param_Relay_TimeBase_1"}}},
       {kRelay, kFunction},
       {{{{kRelay, 2}, {kFunction, 2}}, true},
        {{{kRelay, 2}, {kFunction, 3}}, false},
        {{{kFunction, 2}}, false}}},
      {"bit 0 of HW_Options is set",
       {{{"Param_Application"}, {}}},
       {kHW},
       {{{{kHW, 1}}, true},
        {{{kHW, 3}}, true},
        {{{kHW, 5}}, true},
        {{{kHW, 4}}, false},
        {{{kHW, 2}, {kFCHW, 1}}, false},
        {{}, false}}},
      {"FC_HW_Options is 4 or 5",
       {{{"Param_Diag_SimuRelay1", "Param_Diag_SimuRelay2"}, {}}},
       {kFCHW, kFCHW},
       {{{{kFCHW, 4}}, true},
        {{{kFCHW, 5}}, true},
        {{{kFCHW, 1}}, false},
        // Relays fitted (HW_Options bit 2) do not count; the configured options do.
        {{{kHW, 4}}, false}}},
      {"FC_HW_Options is 1 or 5",
       {{{"Param_Diag_SimuAO2"}, {}}},
       {kFCHW, kFCHW},
       {{{{kFCHW, 1}}, true}, {{{kFCHW, 5}}, true}, {{{kFCHW, 4}}, false}, {{}, false}}},
  };
  // Returned by reference to the static, so every test shares the one table.
  return table;
}

// Replaces the first "{n}" with the channel digit and the first "{m}" with the other channel's
// digit; 3 is the length of either mark. Example: kOtherType with n = 0 gives
// "Param_AI_SignalType_1". Names without a mark come back unchanged.
std::string ForChannel(std::string name, int n) {
  for (auto [mark, digit] : {std::pair{"{n}", n}, std::pair{"{m}", 1 - n}}) {
    if (auto at = name.find(mark); at != std::string::npos) {
      name.replace(at, 3, std::to_string(digit));
    }
  }
  return name;
}

// Keyed by name, so a kind can be looked up by the name describe reports.
std::map<std::string, quendal::validity::Rule::Kind> RuleKinds() {
  std::map<std::string, quendal::validity::Rule::Kind> kinds;
  for (const auto* row : quendal::variables::kRowsByPosition) {
    kinds[std::string(row->name.text())] = row->validity.kind;
  }
  return kinds;
}

// Compares multisets, so a variable listed twice in the table, or on both channels, fails the test
// just as one left out does.
TEST(ValidityRules, TableNamesEveryConditionalVariableOnce) {
  std::multiset<std::string> in_table;
  for (const auto& c : Conditions()) {
    for (const auto& channel : c.variables) in_table.insert(channel.begin(), channel.end());
  }
  std::multiset<std::string> conditional;
  for (const auto& [name, kind] : RuleKinds()) {
    if (kind == quendal::validity::Rule::Kind::Conditional) conditional.insert(name);
  }
  EXPECT_EQ(in_table, conditional);
  // The fixed count also catches a table and a catalogue that change together.
  EXPECT_EQ(in_table.size(), 121u);
}

// One host serves every case. Each case sets its selectors for channel n, checks every variable of
// that channel, then sets the selectors back, so the next case starts with nothing set.
TEST(ValidityRules, BothWaysOnBothChannels) {
  auto h = LoadHost();
  for (const auto& c : Conditions()) {
    for (int n = 0; n < 2; ++n) {
      for (const auto& test : c.cases) {
        std::string sets;
        for (const auto& [name, value] : test.sets) {
          // The double becomes a host::Variant; sets collects text for the failure message, e.g.
          // "Param_AI_SignalType_0=1.000000 ".
          h->SetValue(ForChannel(name, n), host::Variant(value));
          sets += ForChannel(name, n) + "=" + std::to_string(value) + " ";
        }
        for (const auto& variable : c.variables[n]) {
          auto v = h->ComputeVariableValidity(variable);
          // ASSERT stops the test at the first variable whose rule yields no validity at all,
          // because the comparison below dereferences it.
          ASSERT_TRUE(v->validity.has_value()) << variable;
          // Any nonzero validity counts as valid.
          EXPECT_EQ(*v->validity != 0, test.valid)
              << variable << " (" << c.when << ") with " << (sets.empty() ? "nothing set" : sets);
          // Attribute computation starts with the same rule.
          EXPECT_EQ(h->ComputeVariable(variable)->validity, v->validity) << variable << " " << sets;
        }
        // An empty Variant undoes the case's settings, so cases on channel 1 never see what
        // channel 0 set.
        for (const auto& [name, value] : test.sets) h->SetValue(ForChannel(name, n), host::Variant());
      }
    }
  }
}

// Passes every lookup on to the host and notes which variables were read.
class RecordingKernel final : public hostmodel::Kernel {
 public:
  // Only GetVariable records; array, element and method lookups pass through unrecorded, so reads
  // lists just the variables the expression names.
  explicit RecordingKernel(host::Host& host) : host_(host) {}
  hostmodel::Ptr<hostmodel::DDVariable> GetVariable(hostmodel::Ptr<hostmodel::DDItemRef> ref) override {
    // Every lookup is recorded, even a repeat, which lets reads match a list with a selector given
    // twice.
    reads.push_back(ref->Name());
    return host_.GetVariable(ref);
  }
  hostmodel::Ptr<hostmodel::DDArray> GetArray(hostmodel::Ptr<hostmodel::DDItemRef> ref) override {
    return host_.GetArray(ref);
  }
  hostmodel::Ptr<hostmodel::DDItem> GetArrayElement(hostmodel::Ptr<hostmodel::DDArray> array,
                                                    const hostmodel::Variant& index) override {
    return host_.GetArrayElement(array, index);
  }
  hostmodel::Ptr<hostmodel::DDMethod> GetMethod(hostmodel::Ptr<hostmodel::DDItemRef> ref) override {
    return host_.GetMethod(ref);
  }
  std::vector<std::string> reads;

 private:
  // Held by reference: the kernel must not outlive the host it forwards to.
  host::Host& host_;
};

// Each variable's rule runs once through the description's ComputeVarValidity, with the recording
// kernel as the lookup path; the names it records must equal the condition's reads with the marks
// replaced for the channel.
TEST(ValidityRules, ReadEveryOperandInTheOrderOfTheExpression) {
  auto h = LoadHost();
  // With nothing set the first operand mostly decides the outcome already;
  // the later ones are read all the same.
  for (const auto& c : Conditions()) {
    for (int n = 0; n < 2; ++n) {
      std::vector<std::string> expected;
      // Example: for the OpenCircuit condition on channel 1 this gives SignalType_1,
      // SignalRange_1, SignalRange_1.
      for (const auto& r : c.reads) expected.push_back(ForChannel(r, n));
      for (const auto& variable : c.variables[n]) {
        RecordingKernel kernel(*h);
        // A new object for each variable, so no validity from an earlier call carries over.
        hostmodel::Ptr<hostmodel::DDVariable> obj = std::make_shared<host::Variable>();
        h->dd().ComputeVarValidity(kernel, *h, variable, obj);
        EXPECT_EQ(kernel.reads, expected) << variable << " (" << c.when << ")";
      }
    }
  }
}

// Through `ddhost describe`: with every value at 0 all conditional variables
// are invalid, the two tank descriptions never valid, the always-valid ones
// valid, and the untouched ones carry no validity from the rule.
TEST(ValidityRules, KindsAsDescribed) {
  const auto kinds = RuleKinds();
  // The second set switches on selectors on both channels and the hardware options, so some
  // conditional rules come out true; with it the test only requires a boolean from each
  // conditional rule, not a particular one.
  const std::vector<std::vector<std::pair<std::string, host::Variant>>> settings = {
      {},
      {{"Param_AI_SignalType_0", host::Variant(1)}, {"Param_AI_SignalType_1", host::Variant(4)},
       {"Param_Calc_Type_0", host::Variant(4)}, {"Param_Calc_Type_1", host::Variant(6)},
       {"Param_AO_Source_0", host::Variant(1)}, {"Param_Relay_Source_1", host::Variant(2)},
       {"Param_HW_Options", host::Variant(5)}, {"Param_FC_HW_Options", host::Variant(5)}}};
  for (std::size_t s = 0; s < settings.size(); ++s) {
    // A new host for each set, so the values of the first run cannot reach the second.
    auto h = LoadHost();
    auto doc = testing_support::DescribeWith(
        *h, settings[s],
        std::vector<std::string>(quendal::catalog::kVariableNames.begin(),
                                 quendal::catalog::kVariableNames.end()));
    // One item per catalogue name: 405 is the four kind counts together, 121 + 2 + 198 + 84.
    ASSERT_EQ(doc["items"].size(), 405u);
    for (const auto& item : doc["items"]) {
      const std::string name = item["name"];
      const auto& rule = item["validity_rule"];
      // kinds.at throws for a name the catalogue rows lack, which fails the test.
      switch (kinds.at(name)) {
        case quendal::validity::Rule::Kind::Conditional:
          // With every value unset, each conditional rule must answer false.
          if (s == 0) EXPECT_EQ(rule, false) << name;
          else EXPECT_TRUE(rule.is_boolean()) << name;
          break;
        case quendal::validity::Rule::Kind::Never: EXPECT_EQ(rule, false) << name; break;
        case quendal::validity::Rule::Kind::Always: EXPECT_EQ(rule, true) << name; break;
        // An untouched rule gives null, adding no validity of its own.
        case quendal::validity::Rule::Kind::Untouched: EXPECT_TRUE(rule.is_null()) << name; break;
      }
    }
  }
}

// An untouched rule leaves whatever validity the host object holds.
TEST(ValidityRules, UntouchedKeepsTheHostsValidity) {
  // Each name is tried with the object holding false and then true, and the untouched rule must
  // hand back exactly the value it was given.
  auto h = LoadHost();
  for (const char* name : {"Param_Calc_LinY_31_0", "tag", "loc_isOnline", "units_code"}) {
    for (hostmodel::VBool before : {hostmodel::kFalse, hostmodel::kTrue}) {
      hostmodel::Ptr<hostmodel::DDVariable> obj = std::make_shared<host::Variable>();
      obj->SetValidity(before);
      // Here the host serves as the kernel too, so lookups go to it directly.
      EXPECT_EQ(h->dd().ComputeVarValidity(*h, *h, name, obj), before) << name;
    }
  }
  // Its siblings are set valid even on an object that held false.
  hostmodel::Ptr<hostmodel::DDVariable> obj = std::make_shared<host::Variable>();
  obj->SetValidity(hostmodel::kFalse);
  EXPECT_EQ(h->dd().ComputeVarValidity(*h, *h, "Param_Calc_LinY_30_0", obj), hostmodel::kTrue);
}

}  // namespace
