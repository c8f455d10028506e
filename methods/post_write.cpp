// Post-write actions: parameters that are commands to the device (resets of
// the minimum/maximum memories, the device reset, the hardware refresh). The
// online twins read back what the device did; the offline twins do nothing.
#include "methods/actions.h"

namespace quendal::methods {
namespace {

using namespace actions;

// Reads the reset parameter just written back from the device.
template <std::int32_t Index>
void ResetMinMaxOnline(Run& run) {
  if (run.Mode() != 1) return;
  if (run.Read(Index)) run.Save();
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
    run.ReadWithoutSave(4256);
    run.DelayWithLocals(kResetDelaySeconds, kResetPrompt, i, j);
    run.Set("__DDC__INVOKEFUNCTIONID", 0);
    run.Save();
    run.DelayWithLocals(kResetDelaySeconds, kResetPrompt, i, j);
    run.Set("__DDC__INVOKEFUNCTIONID", -2);
  }
  run.Save();
}

constexpr std::int32_t kHardwareIndex = 30112;  // Param_HW_Options
constexpr int kHardwarePolls = 101;

// Polls the hardware options until the device reports a change (or
// gives up), then reads all device options back.
void RefreshHardwareOnline(Run& run) {
  if (run.Mode() != 1) return;
  const std::int16_t before = run.Int("Param_HW_Options");
  for (int poll = 0; poll < kHardwarePolls; ++poll) {
    if (run.Int("Param_HW_Options") != before) break;
    run.Read(kHardwareIndex);
  }
  run.Read(kHardwareIndex);
  run.Read(30128);
  run.Read(30144);
  run.Read(4272);
}

constexpr BodyDef kBodies[] = {
    {"post_write_Param_Calc_ResetMinMax_0_offline", OnlyReadsMode},
    {"post_write_Param_Calc_ResetMinMax_0_online", ResetMinMaxOnline<12512>},
    {"post_write_Param_Calc_ResetMinMax_1_offline", OnlyReadsMode},
    {"post_write_Param_Calc_ResetMinMax_1_online", ResetMinMaxOnline<12513>},
    {"post_write_Param_Reset_offline", OnlyReadsMode},
    {"post_write_Param_Reset_online", DeviceResetOnline},
    {"post_write_Param_AI_ResetMinMax_0_offline", OnlyReadsMode},
    {"post_write_Param_AI_ResetMinMax_0_online", ResetMinMaxOnline<8528>},
    {"post_write_Param_AI_ResetMinMax_1_offline", OnlyReadsMode},
    {"post_write_Param_AI_ResetMinMax_1_online", ResetMinMaxOnline<8529>},
    {"post_write_Param_Refresh_HW_Config_offline", OnlyReadsMode},
    {"post_write_Param_Refresh_HW_Config_online", RefreshHardwareOnline},
    {"post_write_Param_DCalc1_ResetMinMax_offline", OnlyReadsMode},
    {"post_write_Param_DCalc1_ResetMinMax_online", ResetMinMaxOnline<8864>},
    {"post_write_Param_DCalc2_ResetMinMax_offline", OnlyReadsMode},
    {"post_write_Param_DCalc2_ResetMinMax_online", ResetMinMaxOnline<8880>},
    {"post_write_Param_DAI1_ResetMinMax_offline", OnlyReadsMode},
    {"post_write_Param_DAI1_ResetMinMax_online", ResetMinMaxOnline<8832>},
    {"post_write_Param_DAI2_ResetMinMax_offline", OnlyReadsMode},
    {"post_write_Param_DAI2_ResetMinMax_online", ResetMinMaxOnline<8848>},
};

}  // namespace

std::span<const BodyDef> PostWriteBodies() { return kBodies; }

}  // namespace quendal::methods
