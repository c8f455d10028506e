// Signal type, signal range, calculation types and application.
#include "tests/methods/trace_lines.h"
#include "tests/support/scenario.h"

#include <algorithm>

namespace testing_support {
namespace {

using namespace expect;

// Clear sources equal to v, given what each source holds (AO1, AO2, relay 1, relay 2).
Lines Clear(int v, std::array<int, 4> held, bool write = false) {
  // Builds the expected trace for clearing every output or relay source that holds v. held gives
  // what AO1, AO2, relay 1 and relay 2 hold at that moment. Each source is read; one equal to v is
  // set to 0 and, when write is true, its cleared value is written. Example: Clear(1, {1, 4, 0,
  // 3}) reads all four sources and sets only AO1 to 0.
  Lines out;
  // Sources are read in the fixed order of kSourceNames, whatever v is.
  for (int k = 0; k < 4; ++k) {
    out += Get(kSourceNames[k], held[k]);
    // A source holding any other value is only read, never changed.
    if (held[k] != v) continue;
    out += Set(kSourceNames[k], 0);
    // Passed as true where the action writes each cleared source at once, as in the online
    // calculation-type cases.
    if (write) out += WriteClearedSource(k);
  }
  return out;
}

// Writes of these indexes, where every source among them holds 0.
Lines Writes(std::initializer_list<int> indexes) {
  // Builds a run of device writes in the given order. An index found in kSourceIndexes is expected
  // as the write of that cleared source, since these lists run once the sources hold 0. Any other
  // index is expected as a plain Write.
  Lines out;
  for (int i : indexes) {
    // std::find over the array yields its end pointer when i is no source index. Otherwise the
    // distance from the start is the source's position k, matching the order Clear uses.
    const auto* source = std::find(std::begin(kSourceIndexes), std::end(kSourceIndexes), i);
    out += source == std::end(kSourceIndexes) ? Write(i)
                                              : WriteClearedSource(static_cast<int>(source - std::begin(kSourceIndexes)));
  }
  return out;
}

// The writes expected at the end of the online signal-type runs for input 1: thirteen indexes, in
// this order.
const Lines kSignalType0Writes =
    Writes({8336, 4112, 4144, 4160, 16400, 16401, 20496, 20497, 12304, 12305, 8224, 8288, 8304});
// Its counterpart for input 2, used after the online change of that input's range to 0.
const Lines kSignalType1Writes =
    Writes({4144, 4160, 4128, 16400, 16401, 20496, 20497, 12304, 12305, 8225, 8337, 8289, 8305});

// Expected trace when the bars come from fixed values for the range: read the range, set both bars
// as floats, then save. Range 19 gives -200 and 850, range 29 gives 0 and 1820, and range 31 gives
// -270 and 1372.
Lines Bars(int c, int range, float lower, float upper) {
  const std::string n = std::to_string(c);
  return Get("Param_AI_SignalRange_" + n, range) + SetFloat("Param_AI_LowerBar_" + n, lower) +
         SetFloat("Param_AI_UpperBar_" + n, upper) + Save();
}
// Expected trace when the bars copy the range limits. Each limit is read as a double and set as
// the matching bar narrowed to float, lower limit first, then saved. BarsFromRange(0, 1, 0.5,
// 99.25) expects LowerBar 0.5 and UpperBar 99.25.
Lines BarsFromRange(int c, int range, double lower, double upper) {
  const std::string n = std::to_string(c);
  return Get("Param_AI_SignalRange_" + n, range) + GetFloat("Param_AI_LowerRange_" + n, lower) +
         SetFloat("Param_AI_LowerBar_" + n, static_cast<float>(lower)) + GetFloat("Param_AI_UpperRange_" + n, upper) +
         SetFloat("Param_AI_UpperBar_" + n, static_cast<float>(upper)) + Save();
}

// Each case lists, in order: a title, the action, its starting values and the expected trace.
// Where given, it then lists the host values and the device values the run must leave. An _online
// or _offline action run in the other mode only logs the mode, as the last case shows.
TEST(Configuration, SignalType) {
  // In the first case the held arrays follow the earlier clears. AO1 holds 1 and is cleared when
  // input 1 goes off, so the next Clear(3, ...) sees {0, 4, 0, 3} and clears relay 2. Clear(4,
  // ...) then sees {0, 4, 0, 0} and clears AO2. A value 2 of type 6 goes off with input 1, while
  // type 5 in the second case stays.
  const Scenario cases[] = {
      {"input 1 off switches off its display, value 1, a value 2 that uses it, and their followers",
       "post_edit_Param_AI_SignalType_0_offline",
       {{"loc_isOnline", 0}, {"Param_AI_SignalType_0", 0}, {"Param_Calc_Type_0", 2}, {"Param_Calc_Type_1", 6},
        {"Param_AO_Source_0", 1}, {"Param_AO_Source_1", 4}, {"Param_Relay_Source_1", 3}, {"Param_DispAI1", 4},
        {"Param_AI_SignalRange_0", 2}, {"Param_AI_LowerRange_0", 4.0}, {"Param_AI_UpperRange_0", 20.0}},
       Mode(0) + Get("Param_AI_SignalType_0", 0) + Set("Param_DispAI1", 0) + Clear(1, {1, 4, 0, 3}) + Save() +
           Get("Param_Calc_Type_0", 2) + Set("Param_Calc_Type_0", 0) + Set("Param_DispCalc1", 0) +
           Clear(3, {0, 4, 0, 3}) + Save() + Get("Param_Calc_Type_1", 6) + Get("Param_Calc_Type_1", 6) +
           Get("Param_Calc_Type_1", 6) + Set("Param_Calc_Type_1", 0) + Set("Param_DispCalc2", 0) +
           Clear(4, {0, 4, 0, 0}) + Save() + Get("Param_AI_SignalType_0", 0) + Save() +
           BarsFromRange(0, 2, 4.0, 20.0),
       {{"Param_DispAI1", 0}, {"Param_Calc_Type_0", 0}, {"Param_Calc_Type_1", 0}, {"Param_AO_Source_0", 0},
        {"Param_AO_Source_1", 0}, {"Param_Relay_Source_1", 0}, {"Param_AI_LowerBar_0", 4.0f},
        {"Param_AI_UpperBar_0", 20.0f}}},
      {"input 1 off keeps a value 2 that linearises input 2, online writes the list",
       "post_edit_Param_AI_SignalType_0_online",
       {{"loc_isOnline", 1}, {"Param_AI_SignalType_0", 0}, {"Param_Calc_Type_1", 5}},
       Mode(1) + Get("Param_AI_SignalType_0", 0) + Set("Param_DispAI1", 0) + Clear(1, {0, 0, 0, 0}) + Save() +
           Get("Param_Calc_Type_0", 0) + Save() + Get("Param_Calc_Type_1", 5) + Get("Param_Calc_Type_1", 5) +
           Get("Param_Calc_Type_1", 5) + Save() + Get("Param_AI_SignalType_0", 0) + Save() +
           BarsFromRange(0, 0, 0, 0) + kSignalType0Writes,
       {{"Param_Calc_Type_1", 5}}},
      {"RTD with range 41 keeps it; the bars follow the range values",
       "post_edit_Param_AI_SignalType_0_online",
       {{"loc_isOnline", 1}, {"Param_AI_SignalType_0", 3}, {"Param_AI_SignalRange_0", 41},
        {"Param_AI_TempUnit_0", 0}, {"loc_Celsuis_string", "°C"}, {"Param_AI_LowerRange_0", -50.0},
        {"Param_AI_UpperRange_0", 150.0}},
       Mode(1) + Get("Param_AI_SignalType_0", 3) + Get("Param_AI_SignalType_0", 3) +
           Get("Param_AI_SignalRange_0", 41) + Get("Param_AI_SignalRange_0", 41) + Get("Param_AI_TempUnit_0", 0) +
           Copy("loc_Celsuis_string", "Param_AI_Unit_0") + Save() + BarsFromRange(0, 41, -50.0, 150.0) +
           kSignalType0Writes,
       {{"Param_AI_SignalRange_0", 41}, {"Param_AI_Unit_0", "°C"}},
       {{"Param_AI_Unit_0", "°C"}, {"Param_AI_SignalRange_0", 41}, {"Param_AI_LowerBar_0", -50.0f}}},
      {"RTD with range 5 gets 19 and the bars of Pt100IEC",
       "post_edit_Param_AI_SignalType_0_offline",
       {{"loc_isOnline", 0}, {"Param_AI_SignalType_0", 3}, {"Param_AI_SignalRange_0", 5}, {"Param_AI_TempUnit_0", 2}},
       Mode(0) + Get("Param_AI_SignalType_0", 3) + Get("Param_AI_SignalType_0", 3) +
           Get("Param_AI_SignalRange_0", 5) + Get("Param_AI_SignalRange_0", 5) + Get("Param_AI_SignalRange_0", 5) +
           Set("Param_AI_SignalRange_0", 19) + Get("Param_AI_TempUnit_0", 2) +
           Copy("loc_Kelvin_string", "Param_AI_Unit_0") + Save() + Bars(0, 19, -200, 850),
       {{"Param_AI_SignalRange_0", 19}, {"Param_AI_LowerBar_0", -200.0f}, {"Param_AI_UpperBar_0", 850.0f}}},
      {"thermocouple range 29 gives bars 0 and 1820",
       "post_edit_Param_AI_SignalType_1_offline",
       {{"loc_isOnline", 0}, {"Param_AI_SignalType_1", 4}, {"Param_AI_SignalRange_1", 29}, {"Param_AI_TempUnit_1", 7}},
       Mode(0) + Get("Param_AI_SignalType_1", 4) + Get("Param_AI_SignalType_1", 4) +
           Get("Param_AI_SignalRange_1", 29) + Get("Param_AI_SignalRange_1", 29) + Get("Param_AI_TempUnit_1", 7) +
           Save() + Bars(1, 29, 0, 1820)},
      {"voltage range 16 survives the fit", "post_edit_Param_AI_SignalType_1_offline",
       {{"loc_isOnline", 0}, {"Param_AI_SignalType_1", 2}, {"Param_AI_SignalRange_1", 16}},
       Mode(0) + Get("Param_AI_SignalType_1", 2) + Get("Param_AI_SignalType_1", 2) +
           Get("Param_AI_SignalRange_1", 16) + Get("Param_AI_SignalRange_1", 16) + Save() +
           BarsFromRange(1, 16, 0, 0),
       {{"Param_AI_SignalRange_1", 16}}},
      {"current with a voltage range gets range 0", "post_edit_Param_AI_SignalType_1_online",
       {{"loc_isOnline", 1}, {"Param_AI_SignalType_1", 1}, {"Param_AI_SignalRange_1", 5}},
       Mode(1) + Get("Param_AI_SignalType_1", 1) + Get("Param_AI_SignalType_1", 1) +
           Get("Param_AI_SignalRange_1", 5) + Set("Param_AI_SignalRange_1", 0) + Save() + BarsFromRange(1, 0, 0, 0) +
           kSignalType1Writes,
       {},
       {{"Param_AI_SignalRange_1", 0}}},
      {"input 2 off keeps value 1 linearising input 1", "post_edit_Param_AI_SignalType_1_offline",
       {{"loc_isOnline", 0}, {"Param_AI_SignalType_1", 0}, {"Param_Calc_Type_0", 4}, {"Param_DispCalc1", 3}},
       Mode(0) + Get("Param_AI_SignalType_1", 0) + Set("Param_DispAI2", 0) + Clear(2, {0, 0, 0, 0}) + Save() +
           Get("Param_Calc_Type_0", 4) + Get("Param_Calc_Type_0", 4) + Get("Param_Calc_Type_0", 4) +
           Get("Param_Calc_Type_0", 4) + Save() + Get("Param_Calc_Type_1", 0) + Save() +
           Get("Param_AI_SignalType_1", 0) + Save() + BarsFromRange(1, 0, 0, 0),
       {{"Param_Calc_Type_0", 4}, {"Param_DispCalc1", 3}}},
      {"input 2 off switches off a difference and its display, and value 2 with it",
       "post_edit_Param_AI_SignalType_1_offline",
       {{"loc_isOnline", 0}, {"Param_AI_SignalType_1", 0}, {"Param_Calc_Type_0", 2}, {"Param_Calc_Type_1", 6},
        {"Param_DispCalc1", 3}, {"Param_AO_Source_1", 2}, {"Param_Relay_Source_0", 4}},
       Mode(0) + Get("Param_AI_SignalType_1", 0) + Set("Param_DispAI2", 0) + Clear(2, {0, 2, 4, 0}) + Save() +
           Get("Param_Calc_Type_0", 2) + Get("Param_Calc_Type_0", 2) + Set("Param_Calc_Type_0", 0) +
           Set("Param_DispCalc1", 0) + Clear(3, {0, 0, 4, 0}) + Save() + Get("Param_Calc_Type_1", 6) +
           Get("Param_Calc_Type_0", 0) + Set("Param_Calc_Type_1", 0) + Set("Param_DispCalc2", 0) + Save() +
           Clear(4, {0, 0, 4, 0}) + Save() + Get("Param_AI_SignalType_1", 0) + Save() + BarsFromRange(1, 0, 0, 0),
       {{"Param_Calc_Type_0", 0}, {"Param_DispCalc1", 0}, {"Param_Calc_Type_1", 0}, {"Param_Relay_Source_0", 0}}},
      {"online twin offline does nothing", "post_edit_Param_AI_SignalType_0_online",
       {{"loc_isOnline", 0}, {"Param_AI_SignalType_0", 0}}, Mode(0)},
  };
  // Check compares each case's whole joined trace, then only the host and device values the case
  // names. Every comparison is an EXPECT, so one failing case does not stop the rest.
  for (const auto& c : cases) Check(c);
}

// One Check for each situation: an online edit, an offline edit, and the offline action run while
// online.
TEST(Configuration, SignalRange) {
  // Range 31 online changes the bars in the host only: the case names host values but no device
  // values, and the trace holds no write.
  Check({"an online edit changes the bars in the host only", "post_edit_Param_AI_SignalRange_0_online",
         {{"loc_isOnline", 1}, {"Param_AI_SignalRange_0", 31}}, Mode(1) + Bars(0, 31, -270, 1372),
         {{"Param_AI_LowerBar_0", -270.0f}, {"Param_AI_UpperBar_0", 1372.0f}}});
  // Offline, range 1 takes its bars from the range limits 0.5 and 99.25.
  Check({"offline, a current range", "post_edit_Param_AI_SignalRange_0_offline",
         {{"loc_isOnline", 0}, {"Param_AI_SignalRange_0", 1}, {"Param_AI_LowerRange_0", 0.5},
          {"Param_AI_UpperRange_0", 99.25}},
         Mode(0) + BarsFromRange(0, 1, 0.5, 99.25)});
  // The offline action run while online only logs Mode(1).
  Check({"offline twin online", "post_edit_Param_AI_SignalRange_0_offline", {{"loc_isOnline", 1}}, Mode(1)});
}

// Unit selections pick a scale and a text. Height unit 2 gives scale 100 and text cm, height unit
// 4 gives 3.28084 and ft, and volume unit 2 gives 1000 and l. Unit 0 instead copies the input or
// value unit into the text.
TEST(Configuration, CalculationTypes) {
  // Value 1 off online writes right after setting its display, then clears the sources holding 3
  // (only AO1 here) through Clear with write set. Relay 1 holds 4 and is only read.
  const Scenario cases[] = {
      {"value 1 off online: display and followers written one by one",
       "post_edit_Param_Calc_Type_0_online",
       {{"loc_isOnline", 1}, {"Param_Calc_Type_0", 0}, {"Param_Calc_Type_1", 3}, {"Param_AO_Source_0", 3},
        {"Param_Relay_Source_0", 4}},
       Mode(1) + Get("Param_Calc_Type_0", 0) + Set("Param_DispCalc1", 0) + Write(4144) +
           Clear(3, {3, 0, 4, 0}, true) + Save() + Get("Param_Calc_Type_1", 3) + Save() +
           Get("Param_Calc_Type_0", 0) + Save(),
       {},
       {{"Param_DispCalc1", 0}, {"Param_AO_Source_0", 0}}},
      {"value 1 linearising input 1 offline: one array serves both texts",
       "post_edit_Param_Calc_Type_0_offline",
       {{"loc_isOnline", 0}, {"Param_Calc_Type_0", 4}, {"Param_HeightUnit_00", 2}, {"Param_VolumeUnit_00", 2},
        {"Param_Calc_Type_1", 0}},
       Mode(0) + Get("Param_Calc_Type_0", 4) + Save() + Get("Param_Calc_Type_1", 0) + Set("Param_DispCalc2", 0) +
           Clear(4, {0, 0, 0, 0}) + Save() + Get("Param_Calc_Type_0", 4) + Get("Param_HeightUnit_00", 2) +
           Get("Param_HeightUnit_00", 2) + SetDouble("Param_HeightUnitScale_00", 100) +
           Text("HeightUnitText_00", "cm") + Get("Param_VolumeUnit_00", 2) + Get("Param_VolumeUnit_00", 2) +
           SetDouble("Param_VolumeUnitScale_00", 1000) + Text("VolumeUnitText_00", "l") + Save(),
       {{"HeightUnitText_00", "cm"}, {"VolumeUnitText_00", "l"}}},
      {"value 1 linearising input 1 without tank units", "post_edit_Param_Calc_Type_0_offline",
       {{"loc_isOnline", 0}, {"Param_Calc_Type_0", 4}, {"Param_Calc_Type_1", 1}},
       Mode(0) + Get("Param_Calc_Type_0", 4) + Save() + Get("Param_Calc_Type_1", 1) + Save() +
           Get("Param_Calc_Type_0", 4) + Get("Param_HeightUnit_00", 0) +
           Copy("Param_AI_Unit_0", "HeightUnitText_00") + Get("Param_VolumeUnit_00", 0) +
           Copy("Param_Calc_Unit_0", "VolumeUnitText_00") + Save()},
      {"value 2 linearising value 1 online", "post_edit_Param_Calc_Type_1_online",
       {{"loc_isOnline", 1}, {"Param_Calc_Type_0", 2}, {"Param_Calc_Type_1", 6}, {"Param_AI_DecimalPoint_0", 3}},
       Mode(1) + Get("Param_Calc_Type_0", 2) + Save() + Get("Param_Calc_Type_1", 6) + Save() + Write(4160) +
           Get("Param_Calc_Type_1", 6) + Get("Param_Calc_Type_1", 6) + Get("Param_HeightUnit_01", 0) +
           Copy("Param_Calc_Unit_0", "HeightUnitText_01") + Get("Param_VolumeUnit_01", 0) +
           Copy("Param_Calc_Unit_1", "VolumeUnitText_01") +
           Copy("Param_AI_DecimalPoint_0", "Param_Calc_DecimalPoint_1") + Write(12401) + Save(),
       {},
       {{"Param_Calc_DecimalPoint_1", 3}}},
      {"value 2 linearising input 2 offline with tank units", "post_edit_Param_Calc_Type_1_offline",
       {{"loc_isOnline", 0}, {"Param_Calc_Type_0", 1}, {"Param_Calc_Type_1", 5}, {"Param_HeightUnit_01", 4},
        {"Param_VolumeUnit_01", 1}},
       Mode(0) + Get("Param_Calc_Type_0", 1) + Save() + Get("Param_Calc_Type_1", 5) + Save() +
           Get("Param_Calc_Type_1", 5) + Get("Param_HeightUnit_01", 4) + Get("Param_HeightUnit_01", 4) +
           SetDouble("Param_HeightUnitScale_01", 3.28084) + Text("HeightUnitText_01", "ft") +
           Get("Param_VolumeUnit_01", 1) + Get("Param_VolumeUnit_01", 1) + SetDouble("Param_VolumeUnitScale_01", 1) +
           Text("VolumeUnitText_01", "m^3") + Copy("Param_AI_DecimalPoint_1", "Param_Calc_DecimalPoint_1") + Save()},
      {"value 2 off online writes its display twice", "post_edit_Param_Calc_Type_1_online",
       {{"loc_isOnline", 1}, {"Param_Calc_Type_0", 7}, {"Param_Calc_Type_1", 0}, {"Param_Relay_Source_1", 4}},
       Mode(1) + Get("Param_Calc_Type_0", 7) + Save() + Get("Param_Calc_Type_1", 0) + Set("Param_DispCalc2", 0) +
           Write(4160) + Clear(4, {0, 0, 0, 4}, true) + Save() + Write(4160) + Get("Param_Calc_Type_1", 0) +
           Get("Param_Calc_Type_1", 0) + Save()},
  };
  // In the last case the display of value 2 is written once after it is set, and again after the
  // save that follows the clears.
  for (const auto& c : cases) Check(c);
}

// Application edits set signal types, calculation types and displays together. Online, every Set
// is followed by its write; offline, the run ends in one Save. For differential pressure the
// calculation types become 2 and 6 and DispCalc2 becomes 2. For two channels both input displays
// become 4.
TEST(Configuration, Application) {
  // In the online two-channel case, input 1 already has type 2 and is only read, while input 2,
  // which is off, gets type 1, range 0 and failure mode 0. Offline, failure modes are left as they
  // were. For one channel, AO_Source_0 holding 1 stays, while the sources holding 3 and 2 are
  // cleared.
  const Scenario cases[] = {
      {"differential pressure with both inputs on current keeps ranges and failure modes",
       "post_edit_Param_Application_offline",
       {{"loc_isOnline", 0}, {"Param_Application", 0}, {"Param_AI_SignalType_0", 1}, {"Param_AI_SignalType_1", 1},
        {"Param_AI_SignalRange_0", 2}, {"Param_AI_FailMode_0", 1}},
       Mode(0) + Get("Param_Application", 0) + Get("Param_AI_SignalType_0", 1) + Get("Param_AI_SignalType_1", 1) +
           Get("Param_AI_SignalType_1", 1) + Set("Param_Calc_Type_0", 2) + Set("Param_Calc_Type_1", 6) +
           Set("Param_DispAI1", 0) + Set("Param_DispAI2", 0) + Set("Param_DispCalc1", 0) +
           Set("Param_DispCalc2", 2) + Save(),
       {{"Param_AI_SignalRange_0", 2}, {"Param_AI_FailMode_0", 1}, {"Param_Calc_Type_0", 2},
        {"Param_Calc_Type_1", 6}}},
      {"differential pressure online from a temperature input and an input that is off",
       "post_edit_Param_Application_online",
       {{"loc_isOnline", 1}, {"Param_Application", 0}, {"Param_AI_SignalType_0", 3}, {"Param_AI_SignalType_1", 0}},
       Mode(1) + Get("Param_Application", 0) + Get("Param_AI_SignalType_0", 3) + Get("Param_AI_SignalType_1", 0) +
           Set("Param_AI_SignalType_0", 1) + Write(8208) + Set("Param_AI_SignalRange_0", 0) + Write(8224) +
           Set("Param_AI_FailMode_0", 0) + Write(8448) + Get("Param_AI_SignalType_1", 0) +
           Set("Param_AI_SignalType_1", 1) + Write(8209) + Set("Param_AI_SignalRange_1", 0) + Write(8225) +
           Set("Param_AI_FailMode_1", 0) + Write(8449) + Set("Param_Calc_Type_0", 2) + Write(12304) +
           Set("Param_Calc_Type_1", 6) + Write(12305) + Set("Param_DispAI1", 0) + Write(4112) +
           Set("Param_DispAI2", 0) + Write(4128) + Set("Param_DispCalc1", 0) + Write(4144) +
           Set("Param_DispCalc2", 2) + Write(4160),
       {},
       {{"Param_AI_SignalType_0", 1}, {"Param_AI_SignalType_1", 1}, {"Param_DispCalc2", 2}}},
      {"two channels offline leaves failure modes alone", "post_edit_Param_Application_offline",
       {{"loc_isOnline", 0}, {"Param_Application", 1}, {"Param_AI_FailMode_0", 2}},
       Mode(0) + Get("Param_Application", 1) + Get("Param_AI_SignalType_0", 0) + Get("Param_AI_SignalType_1", 0) +
           Set("Param_AI_SignalType_0", 1) + Set("Param_AI_SignalRange_0", 0) + Set("Param_AI_SignalType_1", 1) +
           Set("Param_AI_SignalRange_1", 0) + Set("Param_DispAI1", 4) + Set("Param_DispAI2", 4) +
           Set("Param_DispCalc1", 0) + Set("Param_DispCalc2", 0) + Save(),
       {{"Param_AI_FailMode_0", 2}}},
      {"two channels online resets the failure mode", "post_edit_Param_Application_online",
       {{"loc_isOnline", 1}, {"Param_Application", 1}, {"Param_AI_SignalType_0", 2}},
       Mode(1) + Get("Param_Application", 1) + Get("Param_AI_SignalType_0", 2) + Get("Param_AI_SignalType_1", 0) +
           Set("Param_AI_SignalType_1", 1) + Write(8209) + Set("Param_AI_SignalRange_1", 0) + Write(8225) +
           Set("Param_AI_FailMode_1", 0) + Write(8449) + Set("Param_DispAI1", 4) + Write(4112) +
           Set("Param_DispAI2", 4) + Write(4128) + Set("Param_DispCalc1", 0) + Write(4144) +
           Set("Param_DispCalc2", 0) + Write(4160)},
      {"one channel online: input 2, calculations and sources beyond input 1 off",
       "post_edit_Param_Application_online",
       {{"loc_isOnline", 1}, {"Param_Application", 2}, {"Param_AI_SignalType_0", 2}, {"Param_AI_SignalType_1", 1},
        {"Param_AO_Source_0", 1}, {"Param_AO_Source_1", 3}, {"Param_Relay_Source_0", 2}},
       Mode(1) + Get("Param_Application", 2) + Get("Param_AI_SignalType_0", 2) + Get("Param_AI_SignalType_1", 1) +
           Set("Param_AI_SignalType_1", 0) + Write(8209) + Set("Param_Calc_Type_1", 0) + Write(12305) +
           Set("Param_Calc_Type_0", 0) + Write(12304) + Get("Param_AO_Source_0", 1) + Get("Param_AO_Source_1", 3) +
           Set("Param_AO_Source_1", 0) + WriteClearedSource(1) + Get("Param_Relay_Source_0", 2) +
           Set("Param_Relay_Source_0", 0) + WriteClearedSource(2) + Get("Param_Relay_Source_1", 0) +
           Set("Param_DispAI1", 4) + Write(4112) + Set("Param_DispAI2", 0) + Write(4128) +
           Set("Param_DispCalc1", 0) + Write(4144) + Set("Param_DispCalc2", 0) + Write(4160),
       {{"Param_AO_Source_0", 1}}},
      {"one channel offline from input 1 off", "post_edit_Param_Application_offline",
       {{"loc_isOnline", 0}, {"Param_Application", 2}},
       Mode(0) + Get("Param_Application", 2) + Get("Param_AI_SignalType_0", 0) + Get("Param_AI_SignalType_1", 0) +
           Set("Param_AI_SignalType_0", 1) + Set("Param_AI_SignalRange_0", 0) + Set("Param_AI_SignalType_1", 0) +
           Set("Param_Calc_Type_1", 0) + Set("Param_Calc_Type_0", 0) + Get("Param_AO_Source_0", 0) +
           Get("Param_AO_Source_1", 0) + Get("Param_Relay_Source_0", 0) + Get("Param_Relay_Source_1", 0) +
           Set("Param_DispAI1", 4) + Set("Param_DispAI2", 0) + Set("Param_DispCalc1", 0) +
           Set("Param_DispCalc2", 0) + Save()},
      {"another application offline only saves", "post_edit_Param_Application_offline",
       {{"loc_isOnline", 0}, {"Param_Application", 3}},
       Mode(0) + Get("Param_Application", 3) + Get("Param_AI_SignalType_0", 0) + Get("Param_AI_SignalType_1", 0) +
           Save()},
      {"another application online does nothing", "post_edit_Param_Application_online",
       {{"loc_isOnline", 1}, {"Param_Application", 3}},
       Mode(1) + Get("Param_Application", 3) + Get("Param_AI_SignalType_0", 0) + Get("Param_AI_SignalType_1", 0)},
      {"a failed write ends the application", "post_edit_Param_Application_online",
       {{"loc_isOnline", 1}, {"Param_Application", 1}, {"Param_AI_SignalType_0", 2}, {"Param_AI_SignalType_1", 2}},
       Mode(1) + Get("Param_Application", 1) + Get("Param_AI_SignalType_0", 2) + Get("Param_AI_SignalType_1", 2) +
           Set("Param_DispAI1", 4) + Write(4112) + Set("Param_DispAI2", 4) + Write(4128, true) + AbortSequence(),
       {},
       {{"Param_DispAI1", 4}},
       {},
       2},
  };
  // In the last case fail_at is 2 and the second write, the one for DispAI2, fails. The trace ends
  // in the abort sequence, and the device still ends with DispAI1 = 4 from the first write.
  for (const auto& c : cases) Check(c);
}

}  // namespace
}  // namespace testing_support
