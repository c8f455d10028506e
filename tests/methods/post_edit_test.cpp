// Sources, mirrors, decimal places, device options and the empty
// post-edit actions.
#include "tests/methods/trace_lines.h"
#include "tests/support/scenario.h"

#include <set>

#include "variables/index_map.h"
#include "catalog/registry.h"
#include "methods/actions.h"
#include "methods/configuration.h"
#include "methods/run.h"

namespace testing_support {
namespace {

using namespace expect;

// Each case gives a description, the method, the host values to start from, the expected trace,
// and then the host values and device parameters expected at the end. Output 1 writes indexes
// 16432 and 16448, output 2 one higher, and each relay writes four indexes 16 apart. Source 0
// copies no unit, and the online output 2 case copies none either.
TEST(PostEdit, Sources) {
  const Scenario cases[] = {
      {"output 1 following value 1 online: unit, then both range values written",
       "post_edit_Param_AO_Source_0_online",
       {{"loc_isOnline", 1}, {"Param_AO_Source_0", 3}, {"Param_Calc_Unit_0", "m3"}},
       Mode(1) + Get("Param_AO_Source_0", 3) + Copy("Param_Calc_Unit_0", "Param_AnaOut_Unit_Assignment_0") +
           Write(16432) + Write(16448),
       {{"Param_AnaOut_Unit_Assignment_0", "m3"}}},
      {"an output source of 0 leaves its unit unchanged",
       "post_edit_Param_AO_Source_0_offline",
       {{"loc_isOnline", 0}, {"Param_AO_Source_0", 0}, {"Param_AnaOut_Unit_Assignment_0", "mA"}},
       Mode(0) + Get("Param_AO_Source_0", 0) + Save(),
       {{"Param_AnaOut_Unit_Assignment_0", "mA"}}},
      {"output 2 following input 2 offline",
       "post_edit_Param_AO_Source_1_offline",
       {{"loc_isOnline", 0}, {"Param_AO_Source_1", 2}, {"Param_AI_Unit_1", "V"}},
       Mode(0) + Get("Param_AO_Source_1", 2) + Copy("Param_AI_Unit_1", "Param_AnaOut_Unit_Assignment_1") + Save(),
       {{"Param_AnaOut_Unit_Assignment_1", "V"}}},
      {"output 2 online writes its own range values",
       "post_edit_Param_AO_Source_1_online",
       {{"loc_isOnline", 1}, {"Param_AO_Source_1", 9}},
       Mode(1) + Get("Param_AO_Source_1", 9) + Write(16433) + Write(16449)},
      {"relay source 5 forces the relay function to 5",
       "post_edit_Param_Relay_Source_0_online",
       {{"loc_isOnline", 1}, {"Param_Relay_Source_0", 5}, {"Param_Relay_Function_0", 2}},
       Mode(1) + Get("Param_Relay_Source_0", 5) + Get("Param_Relay_Function_0", 2) +
           Set("Param_Relay_Function_0", 5) + Get("Param_Relay_Function_0", 5) +
           Get("Param_Relay_Source_0", 5) + Write(20512) + Get("Param_Relay_Source_0", 5) + Write(20528) +
           Write(20544) + Write(20560),
       {{"Param_Relay_Function_0", 5}},
       {{"Param_Relay_Function_0", 5}}},
      {"relay source away from 5 resets the function",
       "post_edit_Param_Relay_Source_0_offline",
       {{"loc_isOnline", 0}, {"Param_Relay_Source_0", 1}, {"Param_Relay_Function_0", 5}, {"Param_AI_Unit_0", "mA"}},
       Mode(0) + Get("Param_Relay_Source_0", 1) + Get("Param_Relay_Function_0", 5) +
           Get("Param_Relay_Source_0", 1) + Set("Param_Relay_Function_0", 0) + Save() +
           Get("Param_Relay_Source_0", 1) + Copy("Param_AI_Unit_0", "Param_Relay_Unit_Assignment_0") + Save(),
       {{"Param_Relay_Function_0", 0}, {"Param_Relay_Unit_Assignment_0", "mA"}}},
      {"relay 2 offline saves once, at the end",
       "post_edit_Param_Relay_Source_1_offline",
       {{"loc_isOnline", 0}, {"Param_Relay_Source_1", 4}, {"Param_Relay_Function_1", 1}},
       Mode(0) + Get("Param_Relay_Source_1", 4) + Get("Param_Relay_Function_1", 1) +
           Get("Param_Relay_Source_1", 4) + Copy("Param_Calc_Unit_1", "Param_Relay_Unit_Assignment_1") + Save()},
      {"relay 2 online",
       "post_edit_Param_Relay_Source_1_online",
       {{"loc_isOnline", 1}, {"Param_Relay_Source_1", 5}, {"Param_Relay_Function_1", 5}},
       Mode(1) + Get("Param_Relay_Source_1", 5) + Get("Param_Relay_Function_1", 5) +
           Get("Param_Relay_Function_1", 5) + Get("Param_Relay_Source_1", 5) + Write(20513) +
           Get("Param_Relay_Source_1", 5) + Write(20529) + Write(20545) + Write(20561)},
      {"relay online twin offline does nothing", "post_edit_Param_Relay_Source_1_online",
       {{"loc_isOnline", 0}, {"Param_Relay_Source_1", 5}}, Mode(0)},
  };
  // Check runs each case on its own and compares its trace and changed values.
  for (const auto& c : cases) Check(c);
}

// The working-range and channel-range actions copy one value into its twin and often into a bar.
// Online, each copy is followed by a write under the target's index, or both copies come first and
// both writes follow.
TEST(PostEdit, Mirrors) {
  const Scenario cases[] = {
      {"working range of input 1 online: range, then bar",
       "post_edit_Param_AI_LowerRange_AI1_online",
       {{"loc_isOnline", 1}, {"Param_AI_LowerRange_AI1", 4.0}},
       Mode(1) + Copy("Param_AI_LowerRange_AI1", "Param_AI_LowerRange_0") + Write(8256) +
           Copy("Param_AI_LowerRange_0", "Param_AI_LowerBar_0") + Write(8288),
       {{"Param_AI_LowerBar_0", 4.0}},
       {{"Param_AI_LowerRange_0", 4.0}, {"Param_AI_LowerBar_0", 4.0}}},
      {"a failed range write leaves the bar alone",
       "post_edit_Param_AI_UpperRange_AI2_online",
       {{"loc_isOnline", 1}, {"Param_AI_UpperRange_AI2", 20.0}, {"Param_AI_UpperBar_1", 5.0}},
       Mode(1) + Copy("Param_AI_UpperRange_AI2", "Param_AI_UpperRange_1") + Write(8273, true) + AbortSequence(),
       {{"Param_AI_UpperBar_1", 5.0}},
       {},
       {},
       1},
      {"in abort mode a failed range write still leaves the bar alone",
       "post_edit_Param_AI_UpperRange_AI1_online",
       {{"loc_isOnline", 1}},
       Mode(1) + Copy("Param_AI_UpperRange_AI1", "Param_AI_UpperRange_0") + Write(8272, true),
       {},
       {},
       {},
       1,
       true},
      {"working range offline: both copies, one save",
       "post_edit_Param_AI_LowerRange_AI2_offline",
       {{"loc_isOnline", 0}},
       Mode(0) + Copy("Param_AI_LowerRange_AI2", "Param_AI_LowerRange_1") +
           Copy("Param_AI_LowerRange_AI2", "Param_AI_LowerBar_1") + Save()},
      {"channel range online: both copies before the writes",
       "post_edit_Param_AI_UpperRange_1_online",
       {{"loc_isOnline", 1}},
       Mode(1) + Copy("Param_AI_UpperRange_1", "Param_AI_UpperRange_AI2") +
           Copy("Param_AI_UpperRange_1", "Param_AI_UpperBar_1") + Write(8720) + Write(8305)},
      {"the tag of input 1 offline becomes the device tag",
       "post_edit_Param_AI_Tag_0_offline",
       {{"loc_isOnline", 0}, {"Param_AI_Tag_0", "TANK-01"}},
       Mode(0) + Copy("Param_AI_Tag_0", "Param_Diag_DeviceTag") + Save(),
       {{"Param_Diag_DeviceTag", "TANK-01"}}},
      {"the device tag online", "post_edit_Param_Diag_DeviceTag_online",
       {{"loc_isOnline", 1}, {"Param_Diag_DeviceTag", "T7"}},
       Mode(1) + Copy("Param_Diag_DeviceTag", "Param_AI_Tag_0") + Write(8320), {}, {{"Param_AI_Tag_0", "T7"}}},
      {"factor saved before its write", "post_edit_Param_Math1_Calc_Faktor_online",
       {{"loc_isOnline", 1}},
       Mode(1) + Copy("Param_Math1_Calc_Faktor", "Param_Calc_Faktor_0") + Save() + Write(12528)},
      {"factor offline", "post_edit_Param_Calc_Faktor_0_offline", {{"loc_isOnline", 0}},
       Mode(0) + Copy("Param_Calc_Faktor_0", "Param_Math1_Calc_Faktor") + Save()},
      {"point count", "post_edit_Param_Math2_Calc_LinCount_online",
       {{"loc_isOnline", 1}, {"Param_Math2_Calc_LinCount", 4}},
       Mode(1) + Copy("Param_Math2_Calc_LinCount", "Param_Calc_LinCount_1") + Write(12417),
       {},
       {{"Param_Calc_LinCount_1", 4}}},
      {"bar of value 2", "post_edit_Param_Math2_Calc_UpperBar_online", {{"loc_isOnline", 1}},
       Mode(1) + Copy("Param_Math2_Calc_UpperBar", "Param_Calc_UpperBar_1") + Write(12369)},
      {"mirror offline twin online does nothing", "post_edit_Param_Calc_LinCount_1_offline",
       {{"loc_isOnline", 1}}, Mode(1)},
  };
  // The two failing cases expect 1 after the three following fields; only the run outside abort
  // mode (no trailing true) shows the abort sequence. Neither copies the bar after the failed
  // write.
  for (const auto& c : cases) Check(c);
}

TEST(PostEdit, DecimalPlacesAndDeviceOptions) {
  // The eight host values the offline device-options actions reset, as Set lines in this order:
  // input 1's signal type becomes 1, every other value becomes 0.
  const Lines resets = Set("Param_AI_SignalType_0", 1) + Set("Param_AI_SignalType_1", 0) +
                       Set("Param_Calc_Type_0", 0) + Set("Param_Calc_Type_1", 0) + Set("Param_AO_Source_0", 0) +
                       Set("Param_AO_Source_1", 0) + Set("Param_Relay_Source_0", 0) +
                       Set("Param_Relay_Source_1", 0);
  // Decimal-place actions read the value types before copying an input's decimal point into a
  // value's decimal point. Online, each copy reads the mode and writes 12400 for value 1 or 12401
  // for value 2; offline, one save comes at the end. In the second case value 2's type is read
  // once and gets no copy, while value 1's type is copied.
  const Scenario cases[] = {
      {"input 1's decimals online", "post_edit_set_AI1_decimal_places",
       {{"loc_isOnline", 1}, {"Param_Calc_Type_1", 1}, {"Param_Calc_Type_0", 3}, {"Param_AI_DecimalPoint_0", 2}},
       Get("Param_Calc_Type_1", 1) + Get("Param_Calc_Type_1", 1) +
           Copy("Param_AI_DecimalPoint_0", "Param_Calc_DecimalPoint_1") + Mode(1) + Write(12401) +
           Get("Param_Calc_Type_0", 3) + Copy("Param_AI_DecimalPoint_0", "Param_Calc_DecimalPoint_0") + Mode(1) +
           Write(12400),
       {},
       {{"Param_Calc_DecimalPoint_1", 2}, {"Param_Calc_DecimalPoint_0", 2}}},
      {"input 1's decimals offline, value 2 linearises input 2", "post_edit_set_AI1_decimal_places",
       {{"loc_isOnline", 0}, {"Param_Calc_Type_1", 5}, {"Param_Calc_Type_0", 4}},
       Get("Param_Calc_Type_1", 5) + Get("Param_Calc_Type_0", 4) +
           Copy("Param_AI_DecimalPoint_0", "Param_Calc_DecimalPoint_0") + Mode(0) + Save()},
      {"input 2's decimals online save before each write", "post_edit_set_AI2_decimal_places",
       {{"loc_isOnline", 1}, {"Param_Calc_Type_1", 5}, {"Param_Calc_Type_0", 2}},
       Get("Param_Calc_Type_1", 5) + Get("Param_Calc_Type_1", 5) +
           Copy("Param_AI_DecimalPoint_1", "Param_Calc_DecimalPoint_1") + Mode(1) + Save() + Write(12401) +
           Get("Param_Calc_Type_0", 2) + Get("Param_Calc_Type_0", 2) +
           Copy("Param_AI_DecimalPoint_1", "Param_Calc_DecimalPoint_0") + Mode(1) + Save() + Write(12400) + Save()},
      {"input 2's decimals with both values off", "post_edit_set_AI2_decimal_places",
       {{"loc_isOnline", 0}},
       Get("Param_Calc_Type_1", 0) + Get("Param_Calc_Type_0", 0) + Save()},
      {"device options online keeps the copy only", "post_edit_Param_FC_HW_Options_online",
       {{"loc_isOnline", 1}, {"Param_FC_HW_Options", 5}},
       Copy("Param_FC_HW_Options", "DDCsingleStorage_copy_of_Param_FC_HW_Options") + Save(),
       {{"DDCsingleStorage_copy_of_Param_FC_HW_Options", 5}}},
      {"second device options online", "post_edit_Param_FC_HW_Options2_online",
       {{"loc_isOnline", 0}, {"Param_FC_HW_Options2", 4}},
       Copy("Param_FC_HW_Options2", "Param_FC_HW_Options") +
           Copy("Param_FC_HW_Options", "DDCsingleStorage_copy_of_Param_FC_HW_Options") + Save(),
       {{"DDCsingleStorage_copy_of_Param_FC_HW_Options", 4}}},
      {"offline device options 4 resets the second channel", "post_edit_Param_FC_HW_Options_offline",
       {{"loc_isOnline", 0}, {"Param_FC_HW_Options", 4}, {"Param_AI_SignalType_1", 2}, {"Param_Calc_Type_0", 7},
        {"Param_Relay_Source_1", 3}},
       Mode(0) + Copy("Param_FC_HW_Options", "Param_HW_Options") +
           Copy("Param_FC_HW_Options", "Param_FC_HW_Options2") +
           Copy("Param_FC_HW_Options", "DDCsingleStorage_copy_of_Param_FC_HW_Options") + Save() +
           GetLong("Param_FC_HW_Options", 4) + GetLong("Param_FC_HW_Options", 4) + Set("Param_Application", 2) +
           Save() + resets + Save(),
       {{"Param_HW_Options", 4}, {"Param_FC_HW_Options2", 4}, {"Param_Application", 2},
        {"Param_AI_SignalType_0", 1}, {"Param_AI_SignalType_1", 0}, {"Param_Calc_Type_0", 0},
        {"Param_Relay_Source_1", 0}}},
      {"offline device options 1 only sets the application", "post_edit_Param_FC_HW_Options_offline",
       {{"loc_isOnline", 0}, {"Param_FC_HW_Options", 1}},
       Mode(0) + Copy("Param_FC_HW_Options", "Param_HW_Options") +
           Copy("Param_FC_HW_Options", "Param_FC_HW_Options2") +
           Copy("Param_FC_HW_Options", "DDCsingleStorage_copy_of_Param_FC_HW_Options") + Save() +
           GetLong("Param_FC_HW_Options", 1) + Set("Param_Application", 1) + Save()},
      {"second device options offline leaves the copy alone", "post_edit_Param_FC_HW_Options2_offline",
       {{"loc_isOnline", 0}, {"Param_FC_HW_Options2", 5}, {"DDCsingleStorage_copy_of_Param_FC_HW_Options", 1}},
       Mode(0) + Copy("Param_FC_HW_Options2", "Param_HW_Options") +
           Copy("Param_FC_HW_Options2", "Param_FC_HW_Options") + Save() + GetLong("Param_FC_HW_Options", 5) +
           GetLong("Param_FC_HW_Options", 5) + Set("Param_Application", 1) + Save(),
       {{"DDCsingleStorage_copy_of_Param_FC_HW_Options", 1}, {"Param_Application", 1}}},
      {"second device options 0 offline", "post_edit_Param_FC_HW_Options2_offline",
       {{"loc_isOnline", 0}, {"Param_FC_HW_Options2", 0}},
       Mode(0) + Copy("Param_FC_HW_Options2", "Param_HW_Options") +
           Copy("Param_FC_HW_Options2", "Param_FC_HW_Options") + Save() + GetLong("Param_FC_HW_Options", 0) +
           GetLong("Param_FC_HW_Options", 0) + Set("Param_Application", 2) + Save() + resets + Save()},
      {"offline twin online does nothing", "post_edit_Param_FC_HW_Options_offline", {{"loc_isOnline", 1}},
       Mode(1)},
  };
  // The online device-options action neither reads the mode nor writes; it only updates the stored
  // copy and saves. The first offline case resets the second channel (signal type, value 1 type,
  // relay 2 source) and sets the application to 2. Options 1 and 5 only set the application to 1.
  // Option 0 sets it to 2 and resets. The second-options offline action leaves the stored copy at
  // its old 1.
  for (const auto& c : cases) Check(c);
}

// Nine actions whose trace in both modes is only the mode read, each checked with loc_isOnline 0
// and 1.
TEST(PostEdit, EmptyActions) {
  for (const char* name :
       {"post_edit_Param_AI_Tag_1_online", "post_edit_Param_AI_Tag_1_offline",
        "post_edit_Param_Calc_Faktor_1_online", "post_edit_Param_Calc_Faktor_1_offline",
        "post_edit_Param_Calc_LinCount_0_online", "post_edit_Param_Calc_LinCount_0_offline",
        "post_edit_Param_AI_SignalRange_1_online", "post_edit_Param_AI_SignalRange_1_offline",
        "post_edit_Param_Store_Reset_offline"}) {
    for (int mode : {0, 1}) Check({"only the mode", name, {{"loc_isOnline", mode}}, Mode(mode)});
  }
  // Online, the store reset reads index 8528 back and then saves.
  Check({"store reset online reads its index back", "post_edit_Param_Store_Reset_online",
         {{"loc_isOnline", 1}}, Mode(1) + Read(8528) + Save()});
  // A failed read runs the abort sequence and the case expects 1; in abort mode below the same
  // failure shows no abort sequence.
  Check({"store reset online, read failed", "post_edit_Param_Store_Reset_online", {{"loc_isOnline", 1}},
         Mode(1) + Read(8528, true) + AbortSequence(), {}, {}, {}, 1});
  Check({"store reset online, read failed in abort mode", "post_edit_Param_Store_Reset_online",
         {{"loc_isOnline", 1}}, Mode(1) + Read(8528, true), {}, {}, {}, 1, true});
  // The online store-reset action with the host offline only reads the mode.
  Check({"store reset offline", "post_edit_Param_Store_Reset_online", {{"loc_isOnline", 0}}, Mode(0)});
}

// The actions write under the indexes of the parameters they name.
TEST(PostEdit, IndexesSelectTheNamedParameters) {
  // Linear search over the parameter index table; an index with no entry yields an empty view,
  // which cannot equal a parameter's name.
  auto variable_of = [](std::int32_t index) {
    for (const auto& p : quendal::variables::kParameterIndexes) {
      if (p.index == index) return p.variable;
    }
    return std::string_view{};
  };
  // The index a parameter carries must map back, through the table, to the variable of the same
  // name.
  auto check = [&](const quendal::variables::Parameter& p) {
    EXPECT_EQ(variable_of(p.index()), p.name().text()) << p.name().text();
  };
  // Every source parameter the actions write, then the signal type, signal range and fail mode of
  // both input channels.
  for (const auto& s : quendal::methods::actions::kSources) check(s.name);
  for (const auto* c : {&quendal::methods::kInput0, &quendal::methods::kInput1}) {
    check(c->signal_type);
    check(c->signal_range);
    check(c->fail_mode);
  }
}

// Each action body is registered under a method name of the catalogue, once.
TEST(PostEdit, BodiesAreCatalogueMethods) {
  // Counts every post-edit, post-write and configuration body, checking that each one has a
  // catalogue name, is not a duplicate, and is not null.
  std::set<std::string_view> seen;
  std::size_t count = 0;
  for (auto family : {quendal::methods::PostEditBodies(), quendal::methods::PostWriteBodies(),
                      quendal::methods::ConfigurationBodies()}) {
    for (const auto& def : family) {
      EXPECT_GE(quendal::catalog::kMethods.Find(def.name), 0) << def.name.text();
      EXPECT_TRUE(seen.insert(def.name).second) << def.name.text();
      EXPECT_NE(def.body, nullptr) << def.name.text();
      ++count;
    }
  }
  // 119 methods less the upload/download hooks, post-read actions and table transfers.
  EXPECT_EQ(count, 106u);
}

// With the hooks and the table transfers, every method of the catalogue has a body.
TEST(PostEdit, EveryCatalogueMethodHasABody) {
  // Collects the names of the non-null bodies from all five families; a name repeated across
  // families collapses in the set.
  std::set<std::string_view> bodies;
  for (auto family : {quendal::methods::HookBodies(), quendal::methods::TableBodies(),
                      quendal::methods::PostEditBodies(), quendal::methods::PostWriteBodies(),
                      quendal::methods::ConfigurationBodies()}) {
    for (const auto& def : family) {
      if (def.body != nullptr) bodies.insert(def.name);
    }
  }
  // Every catalogue name needs a body. With equal sizes, as long as the catalogue has no duplicate
  // names, no body can sit under a name outside the catalogue.
  for (std::string_view name : quendal::catalog::kMethodNames) EXPECT_TRUE(bodies.count(name)) << name;
  EXPECT_EQ(bodies.size(), quendal::catalog::kMethodNames.size());
}

}  // namespace
}  // namespace testing_support
