/*
 * Maps the names the parameter table uses for configuration conditions to plain functions that
 * read parameters through a ParameterReader, and supplies the two lock checks and the service
 * code. The per-channel and per-relay checks are template instances, so each has its own address
 * and fits the Condition function-pointer type. kConditions pairs each name with one of them, and
 * FindCondition searches that table. The service code is taken from the environment on first use
 * and then stays fixed for the rest of the process.
 */
#include "device/rules.h"

#include <array>
#include <cstdlib>

namespace device {
namespace {

// Indexed by channel or relay, 0 or 1. The templates index them with their constant argument, so
// an index outside 0..1 would go past the array.
constexpr std::array<const char*, 2> kSignalType = {"Param_AI_SignalType_0", "Param_AI_SignalType_1"};
constexpr std::array<const char*, 2> kTempUnit = {"Param_AI_TempUnit_0", "Param_AI_TempUnit_1"};
constexpr std::array<const char*, 2> kCalcType = {"Param_Calc_Type_0", "Param_Calc_Type_1"};
constexpr std::array<const char*, 2> kRelaySource = {"Param_Relay_Source_0", "Param_Relay_Source_1"};
// Indexed by memory number: the inputs first, then the calculated values.
constexpr std::array<const char*, 4> kAllowReset = {"Param_AI_AllowReset_0", "Param_AI_AllowReset_1",
                                                    "Param_Calc_AllowReset_0", "Param_Calc_AllowReset_1"};

// Signal types and temperature units as the firmware numbers them.
constexpr int kCurrent = 1, kVoltage = 2, kRtd = 3, kThermocouple = 4;   // signal types
constexpr int kCelsius = 0, kFahrenheit = 1, kKelvin = 2;                // temperature units
// A relay watching "Error" follows the device's fault state, not a channel.
constexpr double kSourceError = 5;

// Any nonzero signal type counts as on, so only 0 switches an input off.
template <int C>
bool InputOn(const ParameterReader& p) {
  return p.Number(kSignalType[C]) != 0;
}
bool BothInputsOn(const ParameterReader& p) { return InputOn<0>(p) && InputOn<1>(p); }
template <int C>
bool CalculationOn(const ParameterReader& p) {
  return p.Number(kCalcType[C]) != 0;
}
// An exact match against the numbering above; for example, ai2_rtd holds while
// Param_AI_SignalType_1 is 3.
template <int C, int T>
bool Measures(const ParameterReader& p) {
  return p.Number(kSignalType[C]) == T;
}
template <int C, int U>
bool ShowsTemperatureIn(const ParameterReader& p) {
  return p.Number(kTempUnit[C]) == U;
}
template <int R>
bool RelayWatchesError(const ParameterReader& p) {
  return p.Number(kRelaySource[R]) == kSourceError;
}
// Every source below the error source counts as a channel, including 0. The error source itself
// and any value above it do not.
template <int R>
bool RelayWatchesChannel(const ParameterReader& p) {
  return p.Number(kRelaySource[R]) < kSourceError;
}
// Memory 0, 1: analog inputs; 2, 3: calculated values.
template <int M>
bool ResetAllowed(const ParameterReader& p) {
  // Only the value 1 allows a reset. Any other value, including an unset 0, refuses it.
  return p.Number(kAllowReset[M]) == 1;
}
// The temperature signal types need an application other than "differential".
bool TemperatureInputsOffered(const ParameterReader& p) { return p.Number("Param_Application") != 0; }

struct NamedCondition {
  std::string_view name;
  Condition condition;
};

// FindCondition returns the first entry whose name matches, so each name here should appear once.
constexpr NamedCondition kConditions[] = {
    {"application_not_differential", &TemperatureInputsOffered},
    {"ai1_on", &InputOn<0>},
    {"ai2_on", &InputOn<1>},
    {"both_inputs_on", &BothInputsOn},
    {"cv1_on", &CalculationOn<0>},
    {"cv2_on", &CalculationOn<1>},
    {"ai1_current", &Measures<0, kCurrent>},
    {"ai1_voltage", &Measures<0, kVoltage>},
    {"ai1_rtd", &Measures<0, kRtd>},
    {"ai1_thermocouple", &Measures<0, kThermocouple>},
    {"ai2_current", &Measures<1, kCurrent>},
    {"ai2_voltage", &Measures<1, kVoltage>},
    {"ai2_rtd", &Measures<1, kRtd>},
    {"ai2_thermocouple", &Measures<1, kThermocouple>},
    {"ai1_celsius", &ShowsTemperatureIn<0, kCelsius>},
    {"ai1_fahrenheit", &ShowsTemperatureIn<0, kFahrenheit>},
    {"ai1_kelvin", &ShowsTemperatureIn<0, kKelvin>},
    {"ai2_celsius", &ShowsTemperatureIn<1, kCelsius>},
    {"ai2_fahrenheit", &ShowsTemperatureIn<1, kFahrenheit>},
    {"ai2_kelvin", &ShowsTemperatureIn<1, kKelvin>},
    {"relay1_source_error", &RelayWatchesError<0>},
    {"relay1_source_channel", &RelayWatchesChannel<0>},
    {"relay2_source_error", &RelayWatchesError<1>},
    {"relay2_source_channel", &RelayWatchesChannel<1>},
    {"ai1_reset_allowed", &ResetAllowed<0>},
    {"ai2_reset_allowed", &ResetAllowed<1>},
    {"cv1_reset_allowed", &ResetAllowed<2>},
    {"cv2_reset_allowed", &ResetAllowed<3>},
};

// Any text that is not wholly a decimal number from 0 to 9999 falls back to the factory code.
// "12ab" stops before its end, while "-5", "10000" and numbers too large for long fail the range
// check. Leading spaces pass, since strtol skips them.
int ReadServiceCode() {
  constexpr int kFactoryServiceCode = 8261;
  const char* text = std::getenv("QUENDAL_SERVICE_CODE");
  if (text == nullptr || *text == '\0') return kFactoryServiceCode;
  char* end = nullptr;
  const long code = std::strtol(text, &end, 10);
  const bool usable = *end == '\0' && code >= 0 && code <= 9999;
  return usable ? static_cast<int>(code) : kFactoryServiceCode;
}

}  // namespace

// A linear search over kConditions. An unknown name gives nullptr, so a caller has to check the
// result before calling it.
Condition FindCondition(std::string_view name) {
  for (const auto& c : kConditions) {
    if (c.name == name) return c.condition;
  }
  return nullptr;
}

// Any nonzero value counts as on.
bool OverfillProtectionOn(const ParameterReader& p) { return p.Number("Param_WHG") != 0; }

// The parameter has to equal the code exactly as a number.
bool ServiceCodeEntered(const ParameterReader& p) { return p.Number("Param_SERVICECODE") == ServiceCode(); }

int ServiceCode() {
  // Initialised once through the language's thread-safe static initialisation, so later changes to
  // the environment variable are not seen.
  static const int code = ReadServiceCode();
  return code;
}

}  // namespace device
