// Calculation types and the application: a calculated value switched off
// takes its display and followers with it; a linearisation gets its table's
// unit texts; an application sets a whole default configuration.
#include <array>
#include <vector>

#include "methods/actions.h"
#include "methods/configuration.h"

namespace quendal::methods {
namespace {

using namespace actions;

// A parameter the configuration sets; its index comes with its name.
using Setting = Parameter;

// The local display, in the order the application sets it.
constexpr std::array<Setting, 4> kDisplays = {{
    "Param_DispAI1",
    "Param_DispAI2",
    "Param_DispCalc1",
    "Param_DispCalc2",
}};
constexpr const Setting& kDispCalc1 = kDisplays[2];
constexpr const Setting& kDispCalc2 = kDisplays[3];
constexpr Setting kCalcType0 = "Param_Calc_Type_0";
constexpr Setting kCalcType1 = "Param_Calc_Type_1";

// Sets a parameter; the online twins write it at once.
void Put(Run& run, const Setting& s, std::int16_t value, bool write) {
  run.Set(s, value);
  if (write) run.Write(s);
}

// A calculated value that is off shows nothing and nothing follows it.
void SwitchOffIdleValues(Run& run, bool write) {
  if (run.Int(kCalcType0) == 0) {
    Put(run, kDispCalc1, 0, write);
    ClearSources(run, kFollowsCalc1, write);
  }
  run.Save();
  if (run.Int(kCalcType1) == 0) {
    Put(run, kDispCalc2, 0, write);
    ClearSources(run, kFollowsCalc2, write);
  }
  run.Save();
}

template <Twin T>
void CalcType0(Run& run) {
  UnitTexts texts(run);
  if (!Gate(run, T)) return;
  SwitchOffIdleValues(run, T == Twin::kOnline);
  if (run.Int(kCalcType0) == kLinearizeAI1) {
    if (run.Int(kTank0.height_unit) != 0) {
      texts.Height(kTank0);
    } else {
      run.Copy("Param_AI_Unit_0", kTank0.height_text);
    }
    if (run.Int(kTank0.volume_unit) != 0) {
      texts.Volume(kTank0);
      run.Save();
      return;
    }
    run.Copy("Param_Calc_Unit_0", kTank0.volume_text);
  }
  run.Save();
}

// Table 1 linearises analog input 2 or calculated value 1: its texts fall
// back on that value's unit, and value 2 shows its decimals.
void LineariseTable1(Run& run, UnitTexts& texts, std::string_view measured_unit,
                     std::string_view decimal_point, bool write) {
  if (run.Int(kTank1.height_unit) != 0) {
    texts.Height(kTank1);
  } else {
    run.Copy(measured_unit, kTank1.height_text);
  }
  if (run.Int(kTank1.volume_unit) != 0) {
    texts.Volume(kTank1);
  } else {
    run.Copy("Param_Calc_Unit_1", kTank1.volume_text);
  }
  run.Copy(decimal_point, "Param_Calc_DecimalPoint_1");
  if (write) run.Write("Param_Calc_DecimalPoint_1");
}

template <Twin T>
void CalcType1(Run& run) {
  constexpr bool write = T == Twin::kOnline;
  UnitTexts texts(run);
  if (!Gate(run, T)) return;
  SwitchOffIdleValues(run, write);
  if (write) run.Write(kDispCalc2);
  if (run.Int(kCalcType1) == kLinearizeAI2) {
    LineariseTable1(run, texts, "Param_AI_Unit_1", "Param_AI_DecimalPoint_1", write);
  } else if (run.Int(kCalcType1) == kLinearizeCV1) {
    LineariseTable1(run, texts, "Param_Calc_Unit_0", "Param_AI_DecimalPoint_0", write);
  }
  run.Save();
}

// Applications and the display settings each one brings.
constexpr std::array<std::int16_t, 4> kDifferentialPressureDisplays = {0, 0, 0, 2};
constexpr std::array<std::int16_t, 4> kTwoChannelDisplays = {4, 4, 0, 0};
constexpr std::array<std::int16_t, 4> kOneChannelDisplays = {4, 0, 0, 0};
// Differential pressure: value 1 is the difference, value 2 linearises it.
constexpr std::int16_t kDifference = 2;

// An input switched to the first current range (and, where asked, to the
// first failure mode).
void UseCurrentInput(Run& run, const InputChannel& c, bool fail_mode, bool write) {
  Put(run, c.signal_type, kSignalCurrent, write);
  Put(run, c.signal_range, 0, write);
  if (fail_mode) Put(run, c.fail_mode, 0, write);
}

void SetDisplays(Run& run, const std::array<std::int16_t, 4>& values, bool write) {
  for (std::size_t k = 0; k < kDisplays.size(); ++k) Put(run, kDisplays[k], values[k], write);
}

bool IsTemperature(std::int16_t signal_type) {
  return signal_type == kSignalRTD || signal_type == kSignalThermocouple;
}

template <Twin T>
void Application(Run& run) {
  constexpr bool online = T == Twin::kOnline;
  if (!Gate(run, T)) return;
  const std::int16_t application = run.Int("Param_Application");
  const std::int16_t s0 = run.Int(kInput0.signal_type);
  std::int16_t s1 = run.Int(kInput1.signal_type);
  switch (application) {
    case kApplicationDifferentialPressure:
      // Both inputs measure pressure: off or temperature inputs become current.
      if (s0 == kSignalOff) UseCurrentInput(run, kInput0, true, online);
      if (IsTemperature(s0)) UseCurrentInput(run, kInput0, true, online);
      s1 = run.Int(kInput1.signal_type);
      if (s1 == kSignalOff) UseCurrentInput(run, kInput1, true, online);
      if (IsTemperature(s1)) UseCurrentInput(run, kInput1, true, online);
      Put(run, kCalcType0, kDifference, online);
      Put(run, kCalcType1, kLinearizeCV1, online);
      SetDisplays(run, kDifferentialPressureDisplays, online);
      break;
    case kApplicationTwoChannels:
      // Only the online twin resets the failure mode.
      if (s0 == kSignalOff) UseCurrentInput(run, kInput0, online, online);
      if (s1 == kSignalOff) UseCurrentInput(run, kInput1, online, online);
      SetDisplays(run, kTwoChannelDisplays, online);
      break;
    case kApplicationOneChannel:
      if (s0 == kSignalOff) UseCurrentInput(run, kInput0, online, online);
      Put(run, kInput1.signal_type, kSignalOff, online);
      Put(run, kCalcType1, 0, online);
      Put(run, kCalcType0, 0, online);
      // Only analog input 1 is left to follow.
      for (const auto& source : kSources) {
        if (run.Int(source.name) > kFollowsAI1) Put(run, source.name, 0, online);
      }
      SetDisplays(run, kOneChannelDisplays, online);
      break;
    default:
      break;
  }
  if (!online) run.Save();
}


constexpr BodyDef kConfigurationBodies[] = {
    {"post_edit_Param_Calc_Type_0_online", CalcType0<kOn>},
    {"post_edit_Param_Calc_Type_0_offline", CalcType0<kOff>},
    {"post_edit_Param_Calc_Type_1_online", CalcType1<kOn>},
    {"post_edit_Param_Calc_Type_1_offline", CalcType1<kOff>},
    {"post_edit_Param_Application_online", Application<kOn>},
    {"post_edit_Param_Application_offline", Application<kOff>},
};

}  // namespace

std::span<const BodyDef> ConfigurationBodies() {
  static const std::vector<BodyDef> all = [] {
    std::vector<BodyDef> v(SignalBodies().begin(), SignalBodies().end());
    v.insert(v.end(), std::begin(kConfigurationBodies), std::end(kConfigurationBodies));
    return v;
  }();
  return all;
}

}  // namespace quendal::methods
