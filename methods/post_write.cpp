// Post-write actions: parameters that are commands to the device (resets of
// the minimum/maximum memories, the device reset, the hardware refresh). The
// online twins read back what the device did; the offline twins do nothing.
#include "methods/actions.h"

namespace quendal::methods {
namespace {

using namespace actions;

// The reset parameters of the minimum/maximum memories.
constexpr Parameter kCalcReset0 = "Param_Calc_ResetMinMax_0";
constexpr Parameter kCalcReset1 = "Param_Calc_ResetMinMax_1";
constexpr Parameter kInputReset0 = "Param_AI_ResetMinMax_0";
constexpr Parameter kInputReset1 = "Param_AI_ResetMinMax_1";
constexpr Parameter kDisplayCalcReset1 = "Param_DCalc1_ResetMinMax";
constexpr Parameter kDisplayCalcReset2 = "Param_DCalc2_ResetMinMax";
constexpr Parameter kDisplayInputReset1 = "Param_DAI1_ResetMinMax";
constexpr Parameter kDisplayInputReset2 = "Param_DAI2_ResetMinMax";

// Reads the reset parameter just written back from the device.
template <const Parameter& Reset>
void ResetMinMaxOnline(Run& run) {
  if (run.Mode() != 1) return;
  if (run.Read(Reset)) run.Save();
}

constexpr std::string_view kResetPrompt = "Reseting. Please wait.";
constexpr std::int32_t kResetDelaySeconds = 2;
constexpr std::int16_t kFactoryReset = 1;
constexpr std::int16_t kUserReset = 2;

// The device restarts after a reset: the run must survive the lost replies.
void DeviceResetOnline(Run& run) {
  auto& context = run.context();
  context.SetErrorOptionC(0);
  context.SetCommErrorMask(127, 1);
  context.SetErrorOptionB(1);
  context.SetResponseCodeMask(255, 0);
  context.SetErrorOptionA(0);
  if (run.Mode() == 1 &&
      (run.Int("Param_Reset") == kFactoryReset || run.Int("Param_Reset") == kUserReset)) {
    std::int32_t i = 0;
    std::int32_t j = 0;
    run.DelayWithLocals(kResetDelaySeconds, kResetPrompt, i, j);
    run.ReadWithoutSave("Param_Reset");
    run.DelayWithLocals(kResetDelaySeconds, kResetPrompt, i, j);
    run.Set("__DDC__INVOKEFUNCTIONID", 0);
    run.Save();
    run.DelayWithLocals(kResetDelaySeconds, kResetPrompt, i, j);
    run.Set("__DDC__INVOKEFUNCTIONID", -2);
  }
  run.Save();
}

constexpr Parameter kHardwareOptions = "Param_HW_Options";
constexpr int kHardwarePolls = 101;

// Polls the hardware options until the device reports a change (or
// gives up), then reads all device options back.
void RefreshHardwareOnline(Run& run) {
  if (run.Mode() != 1) return;
  const std::int16_t before = run.Int("Param_HW_Options");
  for (int poll = 0; poll < kHardwarePolls; ++poll) {
    if (run.Int("Param_HW_Options") != before) break;
    run.Read(kHardwareOptions);
  }
  run.Read(kHardwareOptions);
  run.Read("Param_FC_HW_Options");
  run.Read("Param_FC_HW_Options2");
  run.Read("Param_Refresh_HW_Config");
}

constexpr BodyDef kPostWriteBodies[] = {
    {"post_write_Param_Calc_ResetMinMax_0_offline", OnlyReadsMode},
    {"post_write_Param_Calc_ResetMinMax_0_online", ResetMinMaxOnline<kCalcReset0>},
    {"post_write_Param_Calc_ResetMinMax_1_offline", OnlyReadsMode},
    {"post_write_Param_Calc_ResetMinMax_1_online", ResetMinMaxOnline<kCalcReset1>},
    {"post_write_Param_Reset_offline", OnlyReadsMode},
    {"post_write_Param_Reset_online", DeviceResetOnline},
    {"post_write_Param_AI_ResetMinMax_0_offline", OnlyReadsMode},
    {"post_write_Param_AI_ResetMinMax_0_online", ResetMinMaxOnline<kInputReset0>},
    {"post_write_Param_AI_ResetMinMax_1_offline", OnlyReadsMode},
    {"post_write_Param_AI_ResetMinMax_1_online", ResetMinMaxOnline<kInputReset1>},
    {"post_write_Param_Refresh_HW_Config_offline", OnlyReadsMode},
    {"post_write_Param_Refresh_HW_Config_online", RefreshHardwareOnline},
    {"post_write_Param_DCalc1_ResetMinMax_offline", OnlyReadsMode},
    {"post_write_Param_DCalc1_ResetMinMax_online", ResetMinMaxOnline<kDisplayCalcReset1>},
    {"post_write_Param_DCalc2_ResetMinMax_offline", OnlyReadsMode},
    {"post_write_Param_DCalc2_ResetMinMax_online", ResetMinMaxOnline<kDisplayCalcReset2>},
    {"post_write_Param_DAI1_ResetMinMax_offline", OnlyReadsMode},
    {"post_write_Param_DAI1_ResetMinMax_online", ResetMinMaxOnline<kDisplayInputReset1>},
    {"post_write_Param_DAI2_ResetMinMax_offline", OnlyReadsMode},
    {"post_write_Param_DAI2_ResetMinMax_online", ResetMinMaxOnline<kDisplayInputReset2>},
};

}  // namespace

std::span<const BodyDef> PostWriteBodies() { return kPostWriteBodies; }

}  // namespace quendal::methods
