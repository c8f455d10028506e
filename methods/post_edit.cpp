// The post-edit actions: the families of their own files, and the actions
// that have nothing left to do.
#include "methods/post_edit.h"

#include <vector>

#include "methods/actions.h"

namespace quendal::methods {
namespace {

// Reads index 8528 back when online; attached to no variable.
void StoreResetOnline(Run& run) {
  if (run.Mode() != 1) return;
  if (run.Read("Param_AI_ResetMinMax_0")) run.Save();
}

// Actions that only read loc_isOnline (some attached to no variable).
constexpr BodyDef kPostEditBodies[] = {
    {"post_edit_Param_AI_Tag_1_online", actions::OnlyReadsMode},
    {"post_edit_Param_AI_Tag_1_offline", actions::OnlyReadsMode},
    {"post_edit_Param_Calc_Faktor_1_online", actions::OnlyReadsMode},
    {"post_edit_Param_Calc_Faktor_1_offline", actions::OnlyReadsMode},
    {"post_edit_Param_Calc_LinCount_0_online", actions::OnlyReadsMode},
    {"post_edit_Param_Calc_LinCount_0_offline", actions::OnlyReadsMode},
    {"post_edit_Param_AI_SignalRange_1_online", actions::OnlyReadsMode},
    {"post_edit_Param_AI_SignalRange_1_offline", actions::OnlyReadsMode},
    {"post_edit_Param_Store_Reset_offline", actions::OnlyReadsMode},
    {"post_edit_Param_Store_Reset_online", StoreResetOnline},
};

}  // namespace

std::span<const BodyDef> PostEditBodies() {
  static const std::vector<BodyDef> all = [] {
    std::vector<BodyDef> v;
    for (auto family : {TankUnitBodies(), SourceBodies(), MirrorBodies(), DeviceSetupBodies(),
                        std::span<const BodyDef>(kPostEditBodies)}) {
      v.insert(v.end(), family.begin(), family.end());
    }
    return v;
  }();
  return all;
}

}  // namespace quendal::methods
