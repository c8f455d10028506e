// Post-edit actions of the output and relay sources: the unit of what an
// output or relay follows, and a relay function that fits its source. The
// online twins are also the sources' post-read actions.
#include "methods/actions.h"
#include "methods/post_edit.h"

namespace quendal::methods {
namespace {

using namespace actions;

// A relay that follows the device's error state ("Error") switches on error.
constexpr std::int16_t kFollowsError = 5;
constexpr std::int16_t kSwitchesOnError = 5;

struct Output {
  const Source& source;
  Parameter lower_range, upper_range;
};
constexpr Output kOutput0 = {kAOSource0, "Param_AO_LowerRange_0", "Param_AO_UpperRange_0"};
constexpr Output kOutput1 = {kAOSource1, "Param_AO_LowerRange_1", "Param_AO_UpperRange_1"};

template <const Output& O, Twin T>
void OutputSource(Run& run) {
  if (!Gate(run, T)) return;
  CopySourceUnit(run, O.source);
  if (T == Twin::kOnline) {
    run.Write(O.lower_range);
    run.Write(O.upper_range);
  } else {
    run.Save();
  }
}

struct Relay {
  const Source& source;
  Parameter function;
  std::array<Parameter, 3> with_unit;  // set point, set point 2, hysteresis
  bool offline_saves_function;
};
constexpr Relay kRelay0 = {kRelaySource0, "Param_Relay_Function_0", {"Param_Relay_SetPoint_0", "Param_Relay_SetPoint2_0", "Param_Relay_Hysteresis_0"}, true};
// The second relay's offline twin leaves its function unsaved until the end.
constexpr Relay kRelay1 = {kRelaySource1, "Param_Relay_Function_1", {"Param_Relay_SetPoint_1", "Param_Relay_SetPoint2_1", "Param_Relay_Hysteresis_1"}, false};

template <const Relay& R, Twin T>
void RelaySource(Run& run) {
  if (!Gate(run, T)) return;
  const std::string_view source = R.source.name;
  if (run.Int(source) == kFollowsError && run.Int(R.function) != kSwitchesOnError) {
    run.Set(R.function, kSwitchesOnError);
  }
  if (run.Int(R.function) == kSwitchesOnError && run.Int(source) != kFollowsError) {
    run.Set(R.function, 0);
  }
  if (T == Twin::kOnline) {
    run.Write(R.function);
  } else if (R.offline_saves_function) {
    run.Save();
  }
  CopySourceUnit(run, R.source);
  if (T == Twin::kOnline) {
    for (Parameter p : R.with_unit) run.Write(p);
  } else {
    run.Save();
  }
}


constexpr BodyDef kSourceBodies[] = {
    {"post_edit_Param_AO_Source_0_online", OutputSource<kOutput0, kOn>},
    {"post_edit_Param_AO_Source_0_offline", OutputSource<kOutput0, kOff>},
    {"post_edit_Param_AO_Source_1_online", OutputSource<kOutput1, kOn>},
    {"post_edit_Param_AO_Source_1_offline", OutputSource<kOutput1, kOff>},
    {"post_edit_Param_Relay_Source_0_online", RelaySource<kRelay0, kOn>},
    {"post_edit_Param_Relay_Source_0_offline", RelaySource<kRelay0, kOff>},
    {"post_edit_Param_Relay_Source_1_online", RelaySource<kRelay1, kOn>},
    {"post_edit_Param_Relay_Source_1_offline", RelaySource<kRelay1, kOff>},
};

}  // namespace

std::span<const BodyDef> SourceBodies() { return kSourceBodies; }

}  // namespace quendal::methods
