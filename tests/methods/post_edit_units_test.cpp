// Tank-linearisation units, input and calculated-value units.
#include "tests/methods/trace_lines.h"
#include "tests/support/scenario.h"

namespace testing_support {
namespace {

using namespace expect;

// Drives the post-edit unit methods through table-driven scenarios, each giving a method, starting
// values and the exact host trace it should produce, built from expect helpers. The first test
// covers the height and volume unit choices of two tank tables: a chosen unit sets a scale and a
// text, and unit 0 makes the text copy another unit. The second covers edits to input, temperature
// and calculated-value units, which also pass to the analog outputs and relays that select them.
// kNoFollowers3 is the four source reads all returning 0, so no output or relay unit gets
// assigned.
const Lines kNoFollowers3 = Get("Param_AO_Source_0", 0) + Get("Param_AO_Source_1", 0) +
                            Get("Param_Relay_Source_0", 0) + Get("Param_Relay_Source_1", 0);

// Each table case reads the online flag first, then reads the unit selector twice when a unit is
// chosen. Online runs add a WriteWithoutSave of the copied unit before the final Save. Offline
// runs assign the same scale and texts but skip the write. In these cases the written number
// follows the target: Param_AI_Unit_0 is written as 8336, Param_Calc_Unit_0 as 12336 and
// Param_Calc_Unit_1 as 12337. Table 0 follows input 1 for height and value 1 for volume. Table 1's
// links depend on Param_Calc_Type_1.
TEST(PostEditUnits, TankLinearisationUnits) {
  // For table 1 with Param_Calc_Type_1 at 5, a volume unit of 0 copies Param_Calc_Unit_1 into
  // HeightUnitText_01. With type 6, a chosen height unit is copied into Param_Calc_Unit_0, and
  // unit 0 copies Param_Calc_Unit_0 into the text. Height unit 7 on table 1 empties the text and
  // leaves the 3.28084 scale alone, and with type 5 nothing is copied. Setting table 1's volume
  // scale leaves Param_VolumeUnitScale_00 at 7.0. In the last case the CallBuiltin2 that fills the
  // unit text is the first step and fails, so the trace ends in an abort without any Save.
  const Scenario cases[] = {
      {"height unit 3 online: scale, text in, written as the input's unit",
       "post_edit_Param_HeightUnit_00",
       {{"loc_isOnline", 1}, {"Param_HeightUnit_00", 3}, {"Param_AI_Unit_0", "mA"}},
       Mode(1) + Get("Param_HeightUnit_00", 3) + Get("Param_HeightUnit_00", 3) +
           SetDouble("Param_HeightUnitScale_00", 39.370079) + Text("HeightUnitText_00", "in") +
           Copy("HeightUnitText_00", "Param_AI_Unit_0") + WriteWithoutSave(8336) + Save(),
       {{"HeightUnitText_00", "in"}, {"Param_AI_Unit_0", "in"}, {"Param_HeightUnitScale_00", 39.370079}},
       {{"Param_AI_Unit_0", "in"}}},
      {"height unit 3 offline: nothing written",
       "post_edit_Param_HeightUnit_00",
       {{"loc_isOnline", 0}, {"Param_HeightUnit_00", 3}},
       Mode(0) + Get("Param_HeightUnit_00", 3) + Get("Param_HeightUnit_00", 3) +
           SetDouble("Param_HeightUnitScale_00", 39.370079) + Text("HeightUnitText_00", "in") +
           Copy("HeightUnitText_00", "Param_AI_Unit_0") + Save(),
       {{"Param_AI_Unit_0", "in"}}},
      {"no height unit: the text shows the input's unit",
       "post_edit_Param_HeightUnit_00",
       {{"loc_isOnline", 1}, {"Param_HeightUnit_00", 0}, {"Param_AI_Unit_0", "bar"}},
       Mode(1) + Get("Param_HeightUnit_00", 0) + Copy("Param_AI_Unit_0", "HeightUnitText_00") + Save(),
       {{"HeightUnitText_00", "bar"}}},
      {"volume unit 5 online: five characters, written as value 1's unit",
       "post_edit_Param_VolumeUnit_00",
       {{"loc_isOnline", 1}, {"Param_VolumeUnit_00", 5}},
       Mode(1) + Get("Param_VolumeUnit_00", 5) + Get("Param_VolumeUnit_00", 5) +
           SetDouble("Param_VolumeUnitScale_00", 264.17205) + Text("VolumeUnitText_00", "USgal") +
           Copy("VolumeUnitText_00", "Param_Calc_Unit_0") + WriteWithoutSave(12336) + Save(),
       {{"Param_Calc_Unit_0", "USgal"}},
       {{"Param_Calc_Unit_0", "USgal"}}},
      {"no volume unit: the text shows value 1's unit",
       "post_edit_Param_VolumeUnit_00",
       {{"loc_isOnline", 0}, {"Param_VolumeUnit_00", 0}, {"Param_Calc_Unit_0", "t"}},
       Mode(0) + Get("Param_VolumeUnit_00", 0) + Copy("Param_Calc_Unit_0", "VolumeUnitText_00") + Save(),
       {{"VolumeUnitText_00", "t"}}},
      {"volume unit 3 on table 1 sets table 1's scale",
       "post_edit_Param_VolumeUnit_01",
       {{"loc_isOnline", 0}, {"Param_VolumeUnit_01", 3}, {"Param_VolumeUnitScale_00", 7.0}},
       Mode(0) + Get("Param_VolumeUnit_01", 3) + Get("Param_VolumeUnit_01", 3) +
           SetDouble("Param_VolumeUnitScale_01", 61023.744) + Text("VolumeUnitText_01", "in^3") +
           Copy("VolumeUnitText_01", "Param_Calc_Unit_1") + Save(),
       {{"Param_VolumeUnitScale_01", 61023.744}, {"Param_VolumeUnitScale_00", 7.0},
        {"VolumeUnitText_01", "in^3"}, {"Param_Calc_Unit_1", "in^3"}}},
      {"volume unit 3 on table 1 online writes value 2's unit",
       "post_edit_Param_VolumeUnit_01",
       {{"loc_isOnline", 1}, {"Param_VolumeUnit_01", 3}},
       Mode(1) + Get("Param_VolumeUnit_01", 3) + Get("Param_VolumeUnit_01", 3) +
           SetDouble("Param_VolumeUnitScale_01", 61023.744) + Text("VolumeUnitText_01", "in^3") +
           Copy("VolumeUnitText_01", "Param_Calc_Unit_1") + WriteWithoutSave(12337) + Save(),
       {},
       {{"Param_Calc_Unit_1", "in^3"}}},
      {"no volume unit on table 1, linearising input 2",
       "post_edit_Param_VolumeUnit_01",
       {{"loc_isOnline", 0}, {"Param_VolumeUnit_01", 0}, {"Param_Calc_Type_1", 5}, {"Param_Calc_Unit_1", "hl"}},
       Mode(0) + Get("Param_VolumeUnit_01", 0) + Get("Param_Calc_Type_1", 5) +
           Copy("Param_Calc_Unit_1", "HeightUnitText_01") + Get("Param_Calc_Type_1", 5) + Save(),
       {{"HeightUnitText_01", "hl"}}},
      {"table 1 height unit linearising value 1 online",
       "post_edit_Param_HeightUnit_01",
       {{"loc_isOnline", 1}, {"Param_HeightUnit_01", 2}, {"Param_Calc_Type_1", 6}},
       Mode(1) + Get("Param_HeightUnit_01", 2) + Get("Param_HeightUnit_01", 2) +
           SetDouble("Param_HeightUnitScale_01", 100) + Text("HeightUnitText_01", "cm") +
           Get("Param_Calc_Type_1", 6) + Copy("HeightUnitText_01", "Param_Calc_Unit_0") +
           WriteWithoutSave(12336) + Save(),
       {{"Param_Calc_Unit_0", "cm"}},
       {{"Param_Calc_Unit_0", "cm"}}},
      {"table 1 height unit 7 is no unit: empty text, scale kept",
       "post_edit_Param_HeightUnit_01",
       {{"loc_isOnline", 0}, {"Param_HeightUnit_01", 7}, {"Param_Calc_Type_1", 5},
        {"HeightUnitText_01", "ft"}, {"Param_HeightUnitScale_01", 3.28084}},
       Mode(0) + Get("Param_HeightUnit_01", 7) + Get("Param_HeightUnit_01", 7) +
           Text("HeightUnitText_01", "") + Get("Param_Calc_Type_1", 5) + Save(),
       {{"HeightUnitText_01", ""}, {"Param_HeightUnitScale_01", 3.28084}}},
      {"no table 1 height unit, linearising value 1",
       "post_edit_Param_HeightUnit_01",
       {{"loc_isOnline", 0}, {"Param_HeightUnit_01", 0}, {"Param_Calc_Type_1", 6}, {"Param_Calc_Unit_0", "%"}},
       Mode(0) + Get("Param_HeightUnit_01", 0) + Get("Param_Calc_Type_1", 6) + Get("Param_Calc_Type_1", 6) +
           Copy("Param_Calc_Unit_0", "HeightUnitText_01") + Save(),
       {{"HeightUnitText_01", "%"}}},
      {"a failed unit text ends the action",
       "post_edit_Param_HeightUnit_00",
       {{"loc_isOnline", 1}, {"Param_HeightUnit_00", 1}},
       Mode(1) + Get("Param_HeightUnit_00", 1) + Get("Param_HeightUnit_00", 1) +
           SetDouble("Param_HeightUnitScale_00", 1) +
           Checked("CallBuiltin2(3001, \"HeightUnitText_00\", [109, 0, 0, 0, 0])", true) + AbortSequence(),
       {},
       {},
       {},
       1},
  };
  // Every scenario in the array goes to Check in order. Each run gets a fresh recording context
  // seeded from that scenario, so no values carry over from an earlier case.
  for (const auto& c : cases) Check(c);
}

// In these traces a source selector picks what an output or relay follows. Source 1 copies
// Param_AI_Unit_0, 2 Param_AI_Unit_1, 3 Param_Calc_Unit_0 and 4 Param_Calc_Unit_1, and 0 copies
// nothing. For example, in the first case AO source 1 and relay source 1 take "bar", while AO
// source 1's value 3 is skipped. Wrong-mode twins of the input units, and the offline temperature
// twin run online, show only the mode read. The online temperature twin run offline still sets the
// output unit, and the mirror's offline twin run online still updates table 1's texts.
TEST(PostEditUnits, InputAndCalculatedValueUnits) {
  // Input 1 saves after its tank text and once after all followers. Input 2 also saves between
  // outputs and relays. Temperature unit 1 copies loc_Fahrenheit_string into Param_AI_Unit_0 and
  // writes it with Write rather than WriteWithoutSave. Unit 3 assigns nothing. For value 1, with
  // Param_HeightUnit_00 at 0 and type 6, table 1's text is emptied while its 100.0 scale stays.
  // Value 2 online copies into Param_Math2_Calc_Unit and writes 12608. The mirror online copies
  // back into Param_Calc_Unit_1 and writes 12337.
  const Scenario cases[] = {
      {"input 1's unit goes to its tank text and its followers",
       "post_edit_Param_AI_Unit_0_online",
       {{"loc_isOnline", 1}, {"Param_HeightUnit_00", 0}, {"Param_AI_Unit_0", "bar"},
        {"Param_AO_Source_0", 1}, {"Param_Relay_Source_1", 1}, {"Param_AO_Source_1", 3}},
       Mode(1) + Get("Param_HeightUnit_00", 0) + Copy("Param_AI_Unit_0", "HeightUnitText_00") + Save() +
           Get("Param_AO_Source_0", 1) + Copy("Param_AI_Unit_0", "Param_AnaOut_Unit_Assignment_0") +
           Get("Param_AO_Source_1", 3) + Get("Param_Relay_Source_0", 0) + Get("Param_Relay_Source_1", 1) +
           Copy("Param_AI_Unit_0", "Param_Relay_Unit_Assignment_1") + Save(),
       {{"Param_AnaOut_Unit_Assignment_0", "bar"}, {"Param_Relay_Unit_Assignment_1", "bar"}}},
      {"the online twin does nothing offline", "post_edit_Param_AI_Unit_0_online",
       {{"loc_isOnline", 0}}, Mode(0)},
      {"the offline twin does nothing online", "post_edit_Param_AI_Unit_0_offline",
       {{"loc_isOnline", 1}}, Mode(1)},
      {"input 2 online saves between outputs and relays",
       "post_edit_Param_AI_Unit_1_online",
       {{"loc_isOnline", 1}, {"Param_HeightUnit_01", 0}, {"Param_Calc_Type_1", 5}, {"Param_AO_Source_1", 2}},
       Mode(1) + Get("Param_HeightUnit_01", 0) + Get("Param_Calc_Type_1", 5) +
           Copy("Param_AI_Unit_1", "HeightUnitText_01") + Save() + Get("Param_AO_Source_0", 0) +
           Get("Param_AO_Source_1", 2) + Copy("Param_AI_Unit_1", "Param_AnaOut_Unit_Assignment_1") + Save() +
           Get("Param_Relay_Source_0", 0) + Get("Param_Relay_Source_1", 0) + Save()},
      {"input 2 offline, table 1 with its own height unit",
       "post_edit_Param_AI_Unit_1_offline",
       {{"loc_isOnline", 0}, {"Param_HeightUnit_01", 1}, {"Param_Relay_Source_0", 2}},
       Mode(0) + Get("Param_HeightUnit_01", 1) + Save() + Get("Param_AO_Source_0", 0) +
           Get("Param_AO_Source_1", 0) + Get("Param_Relay_Source_0", 2) +
           Copy("Param_AI_Unit_1", "Param_Relay_Unit_Assignment_0") + Get("Param_Relay_Source_1", 0) + Save()},
      {"temperature unit online: text written, output unit follows",
       "post_edit_Param_AI_TempUnit_0_online",
       {{"loc_isOnline", 1}, {"Param_AI_TempUnit_0", 1}, {"loc_Fahrenheit_string", "°F"}, {"Param_AO_Source_0", 1}},
       Mode(1) + Get("Param_AI_TempUnit_0", 1) + Copy("loc_Fahrenheit_string", "Param_AI_Unit_0") +
           Write(8336) + Get("Param_AO_Source_0", 1) +
           Copy("Param_AI_Unit_0", "Param_AnaOut_Unit_Assignment_0") + Save(),
       {{"Param_AnaOut_Unit_Assignment_0", "°F"}},
       {{"Param_AI_Unit_0", "°F"}}},
      {"temperature unit online twin offline: only the output unit",
       "post_edit_Param_AI_TempUnit_1_online",
       {{"loc_isOnline", 0}, {"Param_AO_Source_1", 4}, {"Param_Calc_Unit_1", "K"}},
       Mode(0) + Get("Param_AO_Source_1", 4) + Copy("Param_Calc_Unit_1", "Param_AnaOut_Unit_Assignment_1") + Save(),
       {{"Param_AnaOut_Unit_Assignment_1", "K"}}},
      {"temperature unit offline, unknown unit, output without unit",
       "post_edit_Param_AI_TempUnit_1_offline",
       {{"loc_isOnline", 0}, {"Param_AI_TempUnit_1", 3}},
       Mode(0) + Get("Param_AI_TempUnit_1", 3) + Save() + Get("Param_AO_Source_1", 0) + Save()},
      {"temperature unit offline twin online does nothing", "post_edit_Param_AI_TempUnit_0_offline",
       {{"loc_isOnline", 1}}, Mode(1)},
      {"value 1's unit: table 1's text emptied from table 0's height unit",
       "post_edit_Param_Calc_Unit_0_offline",
       {{"loc_isOnline", 0}, {"Param_Calc_Type_1", 6}, {"Param_HeightUnit_01", 2}, {"Param_HeightUnit_00", 0},
        {"HeightUnitText_01", "cm"}, {"Param_HeightUnitScale_01", 100.0}, {"Param_AO_Source_0", 3},
        {"Param_Calc_Unit_0", "m"}},
       Mode(0) + Get("Param_Calc_Type_0", 0) + Get("Param_Calc_Type_1", 6) + Get("Param_HeightUnit_01", 2) +
           Get("Param_HeightUnit_00", 0) + Text("HeightUnitText_01", "") + Save() + Get("Param_AO_Source_0", 3) +
           Copy("Param_Calc_Unit_0", "Param_AnaOut_Unit_Assignment_0") + Get("Param_AO_Source_1", 0) +
           Get("Param_Relay_Source_0", 0) + Get("Param_Relay_Source_1", 0) + Save(),
       {{"HeightUnitText_01", ""}, {"Param_HeightUnitScale_01", 100.0}, {"Param_AnaOut_Unit_Assignment_0", "m"}}},
      {"value 1's unit linearised: volume text from table 0, no write online",
       "post_edit_Param_Calc_Unit_0_online",
       {{"loc_isOnline", 1}, {"Param_Calc_Type_0", 4}, {"Param_HeightUnit_00", 1}, {"Param_VolumeUnit_00", 1}},
       Mode(1) + Get("Param_Calc_Type_0", 4) + Get("Param_HeightUnit_00", 1) + Get("Param_VolumeUnit_00", 1) +
           SetDouble("Param_VolumeUnitScale_00", 1) + Text("VolumeUnitText_00", "m^3") +
           Get("Param_Calc_Type_1", 0) + Save() + kNoFollowers3 + Save()},
      {"value 2's unit online: mirror written, texts, followers",
       "post_edit_Param_Calc_Unit_1_online",
       {{"loc_isOnline", 1}, {"Param_Calc_Type_1", 5}, {"Param_VolumeUnit_01", 0}, {"Param_Calc_Unit_1", "hl"},
        {"Param_Relay_Source_0", 4}},
       Mode(1) + Copy("Param_Calc_Unit_1", "Param_Math2_Calc_Unit") + Write(12608) +
           Get("Param_Calc_Type_1", 5) + Get("Param_VolumeUnit_01", 0) +
           Copy("Param_Calc_Unit_1", "VolumeUnitText_01") + Save() + Get("Param_AO_Source_0", 0) +
           Get("Param_AO_Source_1", 0) + Get("Param_Relay_Source_0", 4) +
           Copy("Param_Calc_Unit_1", "Param_Relay_Unit_Assignment_0") + Get("Param_Relay_Source_1", 0) + Save(),
       {{"Param_Math2_Calc_Unit", "hl"}, {"VolumeUnitText_01", "hl"}, {"Param_Relay_Unit_Assignment_0", "hl"}},
       {{"Param_Math2_Calc_Unit", "hl"}}},
      {"value 2's unit offline, not linearised",
       "post_edit_Param_Calc_Unit_1_offline",
       {{"loc_isOnline", 0}, {"Param_Calc_Type_1", 1}},
       Mode(0) + Copy("Param_Calc_Unit_1", "Param_Math2_Calc_Unit") + Get("Param_Calc_Type_1", 1) +
           Get("Param_Calc_Type_1", 1) + Save() + kNoFollowers3 + Save()},
      {"mirror of value 2's unit offline twin run online: texts still follow",
       "post_edit_Param_Math2_Calc_Unit_offline",
       {{"loc_isOnline", 1}, {"Param_Calc_Type_1", 6}, {"Param_VolumeUnit_01", 4}},
       Mode(1) + Get("Param_Calc_Type_1", 6) + Get("Param_Calc_Type_1", 6) + Get("Param_VolumeUnit_01", 4) +
           Get("Param_VolumeUnit_01", 4) + SetDouble("Param_VolumeUnitScale_01", 35.31466) +
           Text("VolumeUnitText_01", "ft^3") + Save() + kNoFollowers3 + Save()},
      {"mirror of value 2's unit online",
       "post_edit_Param_Math2_Calc_Unit_online",
       {{"loc_isOnline", 1}, {"Param_Math2_Calc_Unit", "l"}},
       Mode(1) + Copy("Param_Math2_Calc_Unit", "Param_Calc_Unit_1") + Write(12337) +
           Get("Param_Calc_Type_1", 0) + Get("Param_Calc_Type_1", 0) + Save() + kNoFollowers3 + Save(),
       {{"Param_Calc_Unit_1", "l"}},
       {{"Param_Calc_Unit_1", "l"}}},
      {"mirror of value 2's unit offline",
       "post_edit_Param_Math2_Calc_Unit_offline",
       {{"loc_isOnline", 0}},
       Mode(0) + Copy("Param_Math2_Calc_Unit", "Param_Calc_Unit_1") + Save() + Get("Param_Calc_Type_1", 0) +
           Get("Param_Calc_Type_1", 0) + Save() + kNoFollowers3 + Save()},
  };
  // Same per-scenario check as the tank cases. Here the second Save in several traces comes only
  // after all four source reads.
  for (const auto& c : cases) Check(c);
}

}  // namespace
}  // namespace testing_support
