// Post-edit actions of the decimal places of the analog inputs and of the
// device options (the fitted variant).
#include "methods/actions.h"
#include "methods/post_edit.h"

namespace quendal::methods {
namespace {

using namespace actions;

constexpr std::string_view kDeviceOptions = "Param_FC_HW_Options";
constexpr std::string_view kDeviceOptions2 = "Param_FC_HW_Options2";
constexpr std::string_view kDeviceOptionsCopy = "DDCsingleStorage_copy_of_Param_FC_HW_Options";

// Device options with a second channel: "2-channel", "2-channel + relay".
constexpr std::int32_t kOptionsTwoChannels = 1;
constexpr std::int32_t kOptionsTwoChannelsWithRelay = 5;

// After a decimal point was copied: online it goes to the device, offline it
// is saved. The second input's action saves before its writes as well.
void StoreDecimalPoint(Run& run, Parameter decimal_point, bool save_before_write) {
  if (run.Int("loc_isOnline") == 1) {
    if (save_before_write) run.Save();
    run.Write(decimal_point);
  } else {
    run.Save();
  }
}

// Calculated value 2 shows analog input 1's decimals unless it is off or
// linearises analog input 2; calculated value 1 unless it is off.
void AI1DecimalPlaces(Run& run) {
  if (run.Int("Param_Calc_Type_1") != kLinearizeAI2 && run.Int("Param_Calc_Type_1") != 0) {
    run.Copy("Param_AI_DecimalPoint_0", "Param_Calc_DecimalPoint_1");
    StoreDecimalPoint(run, "Param_Calc_DecimalPoint_1", false);
  }
  if (run.Int("Param_Calc_Type_0") != 0) {
    run.Copy("Param_AI_DecimalPoint_0", "Param_Calc_DecimalPoint_0");
    StoreDecimalPoint(run, "Param_Calc_DecimalPoint_0", false);
  }
}

// Analog input 2's decimals go to calculated value 2 unless it is off or
// linearises calculated value 1, and to calculated value 1 unless it is off
// or linearises analog input 1.
void AI2DecimalPlaces(Run& run) {
  if (run.Int("Param_Calc_Type_1") != 0 && run.Int("Param_Calc_Type_1") != kLinearizeCV1) {
    run.Copy("Param_AI_DecimalPoint_1", "Param_Calc_DecimalPoint_1");
    StoreDecimalPoint(run, "Param_Calc_DecimalPoint_1", true);
  }
  if (run.Int("Param_Calc_Type_0") != 0 && run.Int("Param_Calc_Type_0") != kLinearizeAI1) {
    run.Copy("Param_AI_DecimalPoint_1", "Param_Calc_DecimalPoint_0");
    StoreDecimalPoint(run, "Param_Calc_DecimalPoint_0", true);
  }
  run.Save();
}

// Online the device options were read from or written to the device: only the
// copy that the download check compares with follows it.
void DeviceOptionsOnline(Run& run) {
  run.Copy(kDeviceOptions, kDeviceOptionsCopy);
  run.Save();
}

void DeviceOptions2Online(Run& run) {
  run.Copy(kDeviceOptions2, kDeviceOptions);
  run.Copy(kDeviceOptions, kDeviceOptionsCopy);
  run.Save();
}

// Offline a dataset for other device options gets the matching defaults: a
// one-channel device loses its second input, calculations and sources.
void ApplyDeviceOptions(Run& run) {
  if (run.Long(kDeviceOptions) == kOptionsTwoChannels || run.Long(kDeviceOptions) == kOptionsTwoChannelsWithRelay) {
    run.Set("Param_Application", kApplicationTwoChannels);
  } else {
    run.Set("Param_Application", kApplicationOneChannel);
    run.Save();
    run.Set("Param_AI_SignalType_0", 1);
    run.Set("Param_AI_SignalType_1", 0);
    run.Set("Param_Calc_Type_0", 0);
    run.Set("Param_Calc_Type_1", 0);
    for (const auto& source : kSources) run.Set(source.name, 0);
  }
  run.Save();
}

void DeviceOptionsOffline(Run& run) {
  if (!Gate(run, Twin::kOffline)) return;
  run.Copy(kDeviceOptions, "Param_HW_Options");
  run.Copy(kDeviceOptions, kDeviceOptions2);
  run.Copy(kDeviceOptions, kDeviceOptionsCopy);
  run.Save();
  ApplyDeviceOptions(run);
}

void DeviceOptions2Offline(Run& run) {
  if (!Gate(run, Twin::kOffline)) return;
  run.Copy(kDeviceOptions2, "Param_HW_Options");
  run.Copy(kDeviceOptions2, kDeviceOptions);
  run.Save();
  ApplyDeviceOptions(run);
}

constexpr BodyDef kDeviceSetupBodies[] = {
    {"post_edit_set_AI1_decimal_places", AI1DecimalPlaces},
    {"post_edit_set_AI2_decimal_places", AI2DecimalPlaces},
    {"post_edit_Param_FC_HW_Options_online", DeviceOptionsOnline},
    {"post_edit_Param_FC_HW_Options_offline", DeviceOptionsOffline},
    {"post_edit_Param_FC_HW_Options2_online", DeviceOptions2Online},
    {"post_edit_Param_FC_HW_Options2_offline", DeviceOptions2Offline},
};

}  // namespace

std::span<const BodyDef> DeviceSetupBodies() { return kDeviceSetupBodies; }

}  // namespace quendal::methods
