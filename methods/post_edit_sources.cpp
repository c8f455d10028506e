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
  std::int32_t lower_range_index, upper_range_index;
};
constexpr Output kOutput0 = {kAOSource0, 16432, 16448};
constexpr Output kOutput1 = {kAOSource1, 16433, 16449};

template <const Output& O, Twin T>
void OutputSource(Run& run) {
  if (!Gate(run, T)) return;
  CopySourceUnit(run, O.source);
  if (T == Twin::kOnline) {
    run.Write(O.lower_range_index);
    run.Write(O.upper_range_index);
  } else {
    run.Save();
  }
}

struct Relay {
  const Source& source;
  std::string_view function;
  std::int32_t function_index;
  std::array<std::int32_t, 3> unit_indexes;  // set point, set point 2, hysteresis
  bool offline_saves_function;
};
constexpr Relay kRelay0 = {kRelaySource0, "Param_Relay_Function_0", 20512, {20528, 20544, 20560}, true};
// The second relay's offline twin leaves its function unsaved until the end.
constexpr Relay kRelay1 = {kRelaySource1, "Param_Relay_Function_1", 20513, {20529, 20545, 20561}, false};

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
    run.Write(R.function_index);
  } else if (R.offline_saves_function) {
    run.Save();
  }
  CopySourceUnit(run, R.source);
  if (T == Twin::kOnline) {
    for (std::int32_t index : R.unit_indexes) run.Write(index);
  } else {
    run.Save();
  }
}

constexpr auto kOn = Twin::kOnline;
constexpr auto kOff = Twin::kOffline;

constexpr BodyDef kBodies[] = {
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

std::span<const BodyDef> SourceBodies() { return kBodies; }

}  // namespace quendal::methods
