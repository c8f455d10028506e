// Signal type and signal range of the analog inputs: switching an input off
// switches off what depends on it; a signal type gets a range that fits it,
// temperature inputs their temperature unit, and the bar graph the span of
// the sensor.
#include <array>

#include "methods/actions.h"
#include "methods/configuration.h"

namespace quendal::methods {
namespace {

using namespace actions;

// The temperature span of each resistance thermometer and thermocouple
// range; the bar graph of any other range follows the measuring range.
struct SensorSpan {
  std::int16_t range;
  float lower, upper;
};
constexpr std::array<SensorSpan, 24> kSensorSpans = {{
    {17, -200, 850},   // Pt46GOST
    {18, -200, 1100},  // Pt50GOST
    {19, -200, 850},   // Pt100IEC
    {20, -200, 649},   // Pt100JIS
    {21, -200, 850},   // Pt100GOST
    {22, -200, 850},   // Pt500IEC
    {23, -200, 600},   // Pt1000IEC
    {24, -60, 250},    // Ni100DIN
    {25, -60, 250},    // Ni1000Din
    {26, -200, 200},   // Cu50GOST
    {27, -50, 200},    // Cu53GOST
    {28, -200, 200},   // Cu100GOST
    {29, 0, 1820},     // Typ B
    {30, -210, 1200},  // Typ J
    {31, -270, 1372},  // Typ K
    {32, -270, 1300},  // Typ N
    {33, -50, 1768},   // Typ R
    {34, -50, 1768},   // Typ S
    {35, -270, 400},   // Typ T
    {36, 0, 2320},     // Typ C
    {37, 0, 2495},     // Typ D
    {38, -200, 900},   // Typ L
    {39, -209, 659},   // Typ L GOST
    {40, -200, 600},   // Typ U
}};

// Ranges each signal type accepts; a range outside gets the type's default.
constexpr std::int16_t kLastCurrentRange = 3;
constexpr std::int16_t kFirstVoltageRange = 4, kLastVoltageRange = 16;
constexpr std::int16_t kFirstRTDRange = 17, kLastRTDRange = 28, kExtraRTDRange = 41;
constexpr std::int16_t kFirstThermocoupleRange = 29, kLastThermocoupleRange = 40;
constexpr std::int16_t kDefaultRTDRange = 19;  // Pt100IEC

void SetBarLimits(Run& run, const InputChannel& c) {
  const std::int16_t range = run.Int(c.signal_range);
  for (const auto& span : kSensorSpans) {
    if (span.range != range) continue;
    run.SetFloat(c.lower_bar, span.lower);
    run.SetFloat(c.upper_bar, span.upper);
    run.Save();
    return;
  }
  run.SetFloat(c.lower_bar, static_cast<float>(run.Float(c.lower_range)));
  run.SetFloat(c.upper_bar, static_cast<float>(run.Float(c.upper_range)));
  run.Save();
}

void FitRangeAndUnit(Run& run, const InputChannel& c) {
  const std::string_view range = c.signal_range;
  switch (run.Int(c.signal_type)) {
    case kSignalCurrent:
      if (run.Int(range) > kLastCurrentRange) run.Set(range, 0);
      break;
    case kSignalVoltage:
      if (run.Int(range) > kLastVoltageRange || run.Int(range) < kFirstVoltageRange) {
        run.Set(range, kFirstVoltageRange);
      }
      break;
    case kSignalRTD:
      if ((run.Int(range) > kLastRTDRange || run.Int(range) < kFirstRTDRange) &&
          run.Int(range) != kExtraRTDRange) {
        run.Set(range, kDefaultRTDRange);
      }
      CopyTemperatureText(run, c.temperature_unit, c.unit);
      break;
    case kSignalThermocouple:
      if (run.Int(range) > kLastThermocoupleRange || run.Int(range) < kFirstThermocoupleRange) {
        run.Set(range, kFirstThermocoupleRange);
      }
      CopyTemperatureText(run, c.temperature_unit, c.unit);
      break;
    default:
      break;
  }
  run.Save();
  SetBarLimits(run, c);
}

// What the online twins write once the host holds the new configuration.
constexpr Parameter kSignalType0Writes[] = {
    "Param_AI_Unit_0",
    "Param_DispAI1",
    "Param_DispCalc1",
    "Param_DispCalc2",
    "Param_AO_Source_0",
    "Param_AO_Source_1",
    "Param_Relay_Source_0",
    "Param_Relay_Source_1",
    "Param_Calc_Type_0",
    "Param_Calc_Type_1",
    "Param_AI_SignalRange_0",
    "Param_AI_LowerBar_0",
    "Param_AI_UpperBar_0"};
constexpr Parameter kSignalType1Writes[] = {
    "Param_DispCalc1",
    "Param_DispCalc2",
    "Param_DispAI2",
    "Param_AO_Source_0",
    "Param_AO_Source_1",
    "Param_Relay_Source_0",
    "Param_Relay_Source_1",
    "Param_Calc_Type_0",
    "Param_Calc_Type_1",
    "Param_AI_SignalRange_1",
    "Param_AI_Unit_1",
    "Param_AI_LowerBar_1",
    "Param_AI_UpperBar_1"};

template <Twin T>
void SignalType0(Run& run) {
  if (!Gate(run, T)) return;
  if (run.Int(kInput0.signal_type) == kSignalOff) {
    run.Set("Param_DispAI1", 0);
    ClearSources(run, kFollowsAI1, false);
    run.Save();
    // Every calculation of value 1 uses input 1.
    if (run.Int("Param_Calc_Type_0") > 0) {
      run.Set("Param_Calc_Type_0", 0);
      run.Set("Param_DispCalc1", 0);
      ClearSources(run, kFollowsCalc1, false);
    }
    run.Save();
    // Value 2 keeps a linearisation of input 2.
    if (run.Int("Param_Calc_Type_1") != 0 && run.Int("Param_Calc_Type_1") != kLinearizeAI1 &&
        run.Int("Param_Calc_Type_1") != kLinearizeAI2) {
      run.Set("Param_Calc_Type_1", 0);
      run.Set("Param_DispCalc2", 0);
      ClearSources(run, kFollowsCalc2, false);
    }
    run.Save();
  }
  FitRangeAndUnit(run, kInput0);
  if (T == Twin::kOnline) {
    for (Parameter p : kSignalType0Writes) run.Write(p);
  }
}

template <Twin T>
void SignalType1(Run& run) {
  if (!Gate(run, T)) return;
  if (run.Int(kInput1.signal_type) == kSignalOff) {
    run.Set("Param_DispAI2", 0);
    ClearSources(run, kFollowsAI2, false);
    run.Save();
    // Sum, difference, average and multiplication use both inputs.
    if (run.Int("Param_Calc_Type_0") == 1 || run.Int("Param_Calc_Type_0") == 2 ||
        run.Int("Param_Calc_Type_0") == 3 || run.Int("Param_Calc_Type_0") == 7) {
      run.Set("Param_Calc_Type_0", 0);
      run.Set("Param_DispCalc1", 0);
      ClearSources(run, kFollowsCalc1, false);
    }
    run.Save();
    // Value 2 survives only as a linearisation of a value 1 still running.
    if (run.Int("Param_Calc_Type_1") != 0 &&
        (run.Int("Param_Calc_Type_0") == 0 || run.Int("Param_Calc_Type_1") != kLinearizeCV1)) {
      run.Set("Param_Calc_Type_1", 0);
      run.Set("Param_DispCalc2", 0);
      run.Save();
      ClearSources(run, kFollowsCalc2, false);
    }
    run.Save();
  }
  FitRangeAndUnit(run, kInput1);
  if (T == Twin::kOnline) {
    for (Parameter p : kSignalType1Writes) run.Write(p);
  }
}

// The bar graph follows a new range in the host; the device sets its own.
template <Twin T>
void SignalRange0(Run& run) {
  if (!Gate(run, T)) return;
  SetBarLimits(run, kInput0);
}


constexpr BodyDef kSignalBodies[] = {
    {"post_edit_Param_AI_SignalType_0_online", SignalType0<kOn>},
    {"post_edit_Param_AI_SignalType_0_offline", SignalType0<kOff>},
    {"post_edit_Param_AI_SignalType_1_online", SignalType1<kOn>},
    {"post_edit_Param_AI_SignalType_1_offline", SignalType1<kOff>},
    {"post_edit_Param_AI_SignalRange_0_online", SignalRange0<kOn>},
    {"post_edit_Param_AI_SignalRange_0_offline", SignalRange0<kOff>},
};

}  // namespace

void ClearSources(Run& run, std::int16_t value, bool write) {
  for (const auto& source : actions::kSources) {
    if (run.Int(source.name) != value) continue;
    run.Set(source.name, 0);
    if (write) run.Write(source.name);
  }
}

std::span<const BodyDef> SignalBodies() { return kSignalBodies; }

}  // namespace quendal::methods
