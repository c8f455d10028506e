#pragma once
// The channel configuration actions: signal type and range of the analog
// inputs (configuration_signal.cpp), calculation types and the application
// (configuration.cpp).
#include <cstdint>
#include <span>
#include <string_view>

#include "methods/run.h"

namespace quendal::methods {

// The parameters of one analog input that the configuration actions set.
struct InputChannel {
  Parameter signal_type;
  Parameter signal_range;
  Parameter fail_mode;
  std::string_view lower_range, upper_range, lower_bar, upper_bar;
  std::string_view temperature_unit, unit;
};
inline constexpr InputChannel kInput0 = {
    "Param_AI_SignalType_0", "Param_AI_SignalRange_0", "Param_AI_FailMode_0",
    "Param_AI_LowerRange_0", "Param_AI_UpperRange_0", "Param_AI_LowerBar_0", "Param_AI_UpperBar_0",
    "Param_AI_TempUnit_0", "Param_AI_Unit_0"};
inline constexpr InputChannel kInput1 = {
    "Param_AI_SignalType_1", "Param_AI_SignalRange_1", "Param_AI_FailMode_1",
    "Param_AI_LowerRange_1", "Param_AI_UpperRange_1", "Param_AI_LowerBar_1", "Param_AI_UpperBar_1",
    "Param_AI_TempUnit_1", "Param_AI_Unit_1"};

// Signal types.
inline constexpr std::int16_t kSignalOff = 0;
inline constexpr std::int16_t kSignalCurrent = 1;
inline constexpr std::int16_t kSignalVoltage = 2;
inline constexpr std::int16_t kSignalRTD = 3;
inline constexpr std::int16_t kSignalThermocouple = 4;

// Every source that follows `value` is switched off; `write` sends each one
// switched off to the device at once.
void ClearSources(Run& run, std::int16_t value, bool write);

std::span<const BodyDef> SignalBodies();

}  // namespace quendal::methods
