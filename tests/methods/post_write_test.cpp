// Post-write actions: read-backs of the minimum/maximum resets, the device
// reset and the hardware refresh.
#include "tests/methods/trace_lines.h"
#include "tests/support/scenario.h"

namespace testing_support {
namespace {

using namespace expect;

// Checks post-write methods against exact traces. Each min/max reset reads its value back. The
// device reset applies error settings and pauses between its steps. The hardware refresh polls an
// option value until it changes and then does four reads. kErrorHandling is the five settings that
// open the reset method's trace in both modes, ahead of the mode read.
const Lines kErrorHandling = {"SetErrorOptionC(0)", "SetCommErrorMask(127, 1)", "SetErrorOptionB(1)",
                              "SetResponseCodeMask(255, 0)", "SetErrorOptionA(0)"};

// The locals declaration is followed by a delay. aborted is passed to Checked for that delay line,
// and is set only where this pause is the failing step.
Lines ResetPause(bool aborted = false) {
  return Lines{"SetLocalValues([\"i\", \"j\"])"} +
         Checked("Delay(2, \"Reseting. Please wait.\", 0)", aborted);
}

TEST(PostWrite, MinMaxReadBacks) {
  // Each reset variable is paired with the index its read-back uses. Every pair gets the same four
  // kinds of case.
  const std::pair<const char*, int> kResets[] = {
      {"Param_AI_ResetMinMax_0", 8528}, {"Param_AI_ResetMinMax_1", 8529}, {"Param_DAI1_ResetMinMax", 8832},
      {"Param_DAI2_ResetMinMax", 8848}, {"Param_DCalc1_ResetMinMax", 8864}, {"Param_DCalc2_ResetMinMax", 8880},
      {"Param_Calc_ResetMinMax_0", 12512}, {"Param_Calc_ResetMinMax_1", 12513}};
  for (const auto& [variable, index] : kResets) {
    // Twin names are built from the variable, e.g. post_write_Param_DAI1_ResetMinMax_online.
    const std::string online = std::string("post_write_") + variable + "_online";
    const std::string offline = std::string("post_write_") + variable + "_offline";
    // The variable starts at 1 and is expected as 0 afterwards, which only the read of its index
    // can supply.
    Check({"read back", online, {{"loc_isOnline", 1}, {variable, 1}}, Mode(1) + Read(index) + Save(),
           {{variable, 0}}, {}, {{variable, 0}}});
    Check({"online twin offline", online, {{"loc_isOnline", 0}}, Mode(0)});
    // The read is the first stepping call, so failing step 1 aborts before the Save.
    Check({"failed read", online, {{"loc_isOnline", 1}}, Mode(1) + Read(index, true) + AbortSequence(), {}, {}, {},
           1});
    // The offline twins show nothing but the mode read in either mode.
    for (int mode : {0, 1}) Check({"offline twin", offline, {{"loc_isOnline", mode}}, Mode(mode)});
  }
}

TEST(PostWrite, DeviceReset) {
  // Reset 2 reads Param_Reset twice and reset 1 once. Both then pause, read 4256, pause, set the
  // invoke id to 0 and save, pause, and set it to -2. In the cancelled case, step 3 is the second
  // pause.
  const Scenario cases[] = {
      {"user reset: three pauses, function id ends at -2", "post_write_Param_Reset_online",
       {{"loc_isOnline", 1}, {"Param_Reset", 2}},
       kErrorHandling + Mode(1) + Get("Param_Reset", 2) + Get("Param_Reset", 2) + ResetPause() +
           ReadWithoutSave(4256) + ResetPause() + Set("__DDC__INVOKEFUNCTIONID", 0) + Save() + ResetPause() +
           Set("__DDC__INVOKEFUNCTIONID", -2) + Save(),
       {{"__DDC__INVOKEFUNCTIONID", -2}, {"Param_Reset", 0}},
       {},
       {{"Param_Reset", 0}}},
      {"factory reset reads the value once", "post_write_Param_Reset_online",
       {{"loc_isOnline", 1}, {"Param_Reset", 1}},
       kErrorHandling + Mode(1) + Get("Param_Reset", 1) + ResetPause() + ReadWithoutSave(4256) + ResetPause() +
           Set("__DDC__INVOKEFUNCTIONID", 0) + Save() + ResetPause() + Set("__DDC__INVOKEFUNCTIONID", -2) +
           Save()},
      {"reset 0: settings and the final save", "post_write_Param_Reset_online",
       {{"loc_isOnline", 1}, {"Param_Reset", 0}},
       kErrorHandling + Mode(1) + Get("Param_Reset", 0) + Get("Param_Reset", 0) + Save()},
      {"offline: settings and the final save", "post_write_Param_Reset_online",
       {{"loc_isOnline", 0}, {"Param_Reset", 2}}, kErrorHandling + Mode(0) + Save()},
      {"a cancelled pause ends the reset", "post_write_Param_Reset_online",
       {{"loc_isOnline", 1}, {"Param_Reset", 2}},
       kErrorHandling + Mode(1) + Get("Param_Reset", 2) + Get("Param_Reset", 2) + ResetPause() +
           ReadWithoutSave(4256) + ResetPause(true) + AbortSequence(),
       {},
       {},
       {},
       3},
      {"offline twin", "post_write_Param_Reset_offline", {{"loc_isOnline", 0}, {"Param_Reset", 2}}, Mode(0)},
  };
  for (const auto& c : cases) Check(c);
}

// Whatever happens while polling, the traces end with reads of 30112, 30128, 30144 and 4272. The
// read of 30128 runs the nested post-read method.
TEST(PostWrite, HardwareRefresh) {
  // The device specification's post-read action keeps its copy.
  const Lines finals =
      Read(30112) +
      ReadThen(30128, Nested("post_read_Param_FC_HW_Options",
                             Copy("Param_FC_HW_Options", "DDCsingleStorage_copy_of_Param_FC_HW_Options") + Save())) +
      Read(30144) + Read(4272);
  Lines never = Mode(1) + Get("Param_HW_Options", 5);
  // One initial Get, then a Get and a read of 30112 per poll. An unchanging 5 gives 101 polls
  // before the final reads still run.
  for (int k = 0; k < 101; ++k) never += Get("Param_HW_Options", 5) + Read(30112);
  Check({"a device that never changes: 101 polls, then the four reads",
         "post_write_Param_Refresh_HW_Config_online", {{"loc_isOnline", 1}, {"Param_HW_Options", 5}},
         never + finals, {}, {}, {{"Param_HW_Options", 5}}});
  // The first poll's read brings 5 from the device into Param_HW_Options. The next Get sees it
  // differ from the starting 0, so polling stops.
  Check({"the second poll sees the change", "post_write_Param_Refresh_HW_Config_online",
         {{"loc_isOnline", 1}, {"Param_HW_Options", 0}},
         Mode(1) + Get("Param_HW_Options", 0) + Get("Param_HW_Options", 0) + Read(30112) +
             Get("Param_HW_Options", 5) + finals,
         {{"Param_HW_Options", 5}, {"Param_FC_HW_Options", 1}}, {},
         {{"Param_HW_Options", 5}, {"Param_FC_HW_Options", 1}}});
  // Step 2 is the second poll's read, so the refresh aborts before the final reads.
  Check({"a failed poll ends the refresh", "post_write_Param_Refresh_HW_Config_online",
         {{"loc_isOnline", 1}},
         Mode(1) + Get("Param_HW_Options", 0) + Get("Param_HW_Options", 0) + Read(30112) +
             Get("Param_HW_Options", 0) + Read(30112, true) + AbortSequence(),
         {}, {}, {}, 2});
  Check({"online twin offline", "post_write_Param_Refresh_HW_Config_online", {{"loc_isOnline", 0}}, Mode(0)});
  Check({"offline twin", "post_write_Param_Refresh_HW_Config_offline", {{"loc_isOnline", 1}}, Mode(1)});
}

}  // namespace
}  // namespace testing_support
