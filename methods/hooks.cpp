// Upload and download hooks, and the two post-read actions that keep the
// bookkeeping they check.
#include "methods/linearisation.h"
#include "methods/run.h"

namespace quendal::methods {
namespace {

constexpr std::string_view kAbortProcess = "__DDC__abort_process";
constexpr std::int16_t kSupportedDeviceType = 169;

// Reasons a hook gives the host for stopping.
enum AbortReason : std::int16_t {
  kHwOptionsMismatch = 1,
  kOverfillProtection = 3,
  kWrongDeviceOnDownload = 4,
  kWrongDeviceOnUpload = 5,
};


void InitUpload(Run& run) {
  run.Send(0);
  run.Builtin4002("device_type");
  if (run.Int("device_type") != kSupportedDeviceType) run.Set(kAbortProcess, kWrongDeviceOnUpload);
}

void InitDownload(Run& run) {
  if (run.Mode() == 0) {
    run.Set(kAbortProcess, kWrongDeviceOnDownload);
    return;
  }
  run.Read("Param_WHG");
  run.Save();
  if (run.Int("Param_WHG") != 0) {
    run.Set(kAbortProcess, kOverfillProtection);
    return;
  }
  run.Send(0);
  run.Builtin4002("device_type");
  if (run.Int("device_type") != kSupportedDeviceType) {
    run.Set(kAbortProcess, kWrongDeviceOnDownload);
    return;
  }
  // The device options the dataset was made for, taken before the read
  // below refreshes the copy from the device.
  const std::int32_t expected = run.Long("DDCsingleStorage_copy_of_Param_FC_HW_Options");
  run.Read("Param_FC_HW_Options");
  run.Builtin4002("Param_HW_Options");
  run.Save();
  if (run.Long("Param_FC_HW_Options") == expected) {
    run.Set("Param_Download", 1);
    run.Write("Param_Download");
  } else {
    run.Set(kAbortProcess, kHwOptionsMismatch);
    run.Save();
  }
  // The point counts are corrected even when the device options differ.
  // Each table is counted on its own, as the table write counts it.
  if (run.Int("Param_Calc_Type_0") == 4) {
    run.Set("Param_Calc_LinCount_0", PointCount(run, 0));
    run.Write("Param_Calc_LinCount_0");
    run.Builtin4002("Param_Calc_LinCount_0");
  }
  const bool type5 = run.Int("Param_Calc_Type_1") == 5;
  const bool type6 = run.Int("Param_Calc_Type_1") == 6;
  if (!type5 && !type6) return;
  const std::int16_t count = PointCount(run, 1);
  run.Save();
  run.Set("Param_Calc_LinCount_1", count);
  run.Write("Param_Calc_LinCount_1");
  run.Set("Param_Math2_Calc_LinCount", count);
  run.Write("Param_Math2_Calc_LinCount");
  run.Builtin4002("Param_Calc_LinCount_1");
  run.Builtin4002("Param_Math2_Calc_LinCount");
}

void PostDownload(Run& run) {
  run.Set("Param_Download", 0);
  run.Write("Param_Download");
}

void PostReadIsOnline(Run& run) {
  run.Set("loc_isOnline", 1);
  run.Save();
}

void PostReadFcHwOptions(Run& run) {
  run.Copy("Param_FC_HW_Options", "DDCsingleStorage_copy_of_Param_FC_HW_Options");
  run.Save();
}

constexpr BodyDef kHookBodies[] = {
    {"__DDC__init_upload", InitUpload},
    {"__DDC__init_download", InitDownload},
    {"__DDC__post_download", PostDownload},
    {"post_read_isOnline", PostReadIsOnline},
    {"post_read_Param_FC_HW_Options", PostReadFcHwOptions},
};

}  // namespace

std::span<const BodyDef> HookBodies() { return kHookBodies; }

}  // namespace quendal::methods
