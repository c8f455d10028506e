/*
 * Builds the factory configuration as an ordered list of parameter name/value pairs, together with
 * the identity values and the rule for which parameters a reset restores. FactorySetup starts with
 * device-wide entries and then appends the input, calculation and relay blocks channel by channel.
 * Each block names its parameters by joining a prefix, a field and the _0 or _1 suffix. The
 * per-channel numbers come from kInputs and kRelays. Changing a channel's range there also moves
 * its bargraph range, its output range and the copies stored under the AI1/AI2 names.
 */
#include "device/setup.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace device {
namespace {

using hostmodel::Variant;

// I, F and T choose the Variant alternative explicitly: integer, floating point or text. A literal
// such as 0 passed to F is therefore stored as a double and not as an integer.
Variant I(std::int64_t v) { return Variant(v); }
Variant F(double v) { return Variant(v); }
Variant T(const char* v) { return Variant(std::string(v)); }

// One row per analog input. signal_type uses the numbering the configuration conditions test, in
// which 1 is current and 3 is RTD.
struct ChannelSetup {
  std::int64_t signal_type, signal_range, connection;
  double lower, upper;
  const char* tag;
  const char* unit;
  double damping;
};

// AI1: a pressure transmitter on 4-20 mA; AI2: a Pt100 in 3-wire connection.
constexpr std::array<ChannelSetup, 2> kInputs = {{
    {1, 0, 2, 0.0, 250.0, "PI-101", "mbar", 1.0},
    {3, 19, 1, -50.0, 150.0, "TI-102", "\u00B0C", 2.0},
}};

// One row per relay. source, function and delay are integer codes written as they stand.
struct RelaySetup {
  std::int64_t source, function;
  double set_point, hysteresis;
  std::int64_t delay;
};

// Relay 1: maximum alarm on AI1; relay 2: minimum alarm on AI2.
constexpr std::array<RelaySetup, 2> kRelays = {{
    {1, 1, 200.0, 2.0, 0},
    {2, 0, 0.0, 1.0, 5},
}};

// c has to be 0 or 1, since it indexes kInputs without a check and also picks the suffix. The bar
// range is set to the measuring range, so the bargraph runs from 0 to 100 percent across it; for
// AI1, 125 mbar shows 50.
void AddInput(std::vector<Assignment>& out, int c) {
  const auto& in = kInputs[static_cast<std::size_t>(c)];
  const std::string n = c == 0 ? "_0" : "_1";
  const std::string ai = "Param_AI_";
  out.insert(out.end(), {
      {ai + "SignalType" + n, I(in.signal_type)},
      {ai + "SignalRange" + n, I(in.signal_range)},
      {ai + "Connection" + n, I(in.connection)},
      {ai + "LowerRange" + n, F(in.lower)},
      {ai + "UpperRange" + n, F(in.upper)},
      {ai + "LowerBar" + n, F(in.lower)},
      {ai + "UpperBar" + n, F(in.upper)},
      {ai + "Tag" + n, T(in.tag)},
      {ai + "Unit" + n, T(in.unit)},
      {ai + "TempUnit" + n, I(0)},
      {ai + "Offset" + n, F(0)},
      {ai + "DecimalPoint" + n, I(1)},
      {ai + "RefJunction" + n, I(0)},
      {ai + "ConstRefPT" + n, F(20.0)},
      {ai + "Damping" + n, F(in.damping)},
      {ai + "FailMode" + n, I(0)},
      {ai + "FailValue" + n, F(0)},
      {ai + "Namur" + n, I(0)},
      {ai + "OpenCircuit" + n, I(0)},
      {ai + "AllowReset" + n, I(1)},
      {ai + "ResetMinMax" + n, I(0)},
      {ai + "RefJunc_Offset" + n, F(0)},
      {ai + "FailDelay" + n, I(0)},
  });
  // The same range is written a second time under names ending in AI1 or AI2 instead of the _0/_1
  // suffix.
  const std::string second = c == 0 ? "AI1" : "AI2";
  out.push_back({"Param_AI_LowerRange_" + second, F(in.lower)});
  out.push_back({"Param_AI_UpperRange_" + second, F(in.upper)});
  // The analog output follows its own input.
  const std::string ao = "Param_AO_";
  // Source is the channel number counted from 1, so output _0 takes 1 and output _1 takes 2. Each
  // output's range copies its input's range.
  out.insert(out.end(), {
      {ao + "Source" + n, I(c + 1)},
      {ao + "SignalType" + n, I(0)},
      {ao + "LowerRange" + n, F(in.lower)},
      {ao + "UpperRange" + n, F(in.upper)},
      {ao + "FailMode" + n, I(0)},
      {ao + "FailValue" + n, F(0)},
  });
}

// Type 0 leaves the calculated value off. Factor 1 and offset 0 would pass a result through
// unchanged once a type is chosen.
void AddCalculation(std::vector<Assignment>& out, int c) {
  const std::string n = c == 0 ? "_0" : "_1";
  const std::string cv = "Param_Calc_";
  out.insert(out.end(), {
      {cv + "Type" + n, I(0)},
      {cv + "Tag" + n, T(c == 0 ? "CV1" : "CV2")},
      {cv + "Unit" + n, T("")},
      {cv + "LowerBar" + n, F(0)},
      {cv + "UpperBar" + n, F(100)},
      {cv + "Offset" + n, F(0)},
      {cv + "DecimalPoint" + n, I(1)},
      {cv + "LinCount" + n, I(2)},
      {cv + "FailMode" + n, I(0)},
      {cv + "FailValue" + n, F(0)},
      {cv + "AllowReset" + n, I(1)},
      {cv + "ResetMinMax" + n, I(0)},
      {cv + "Faktor" + n, F(1)},
  });
  // A straight line through (0, 0) and (100, 100); the other points unused.
  for (int k = 1; k <= 32; ++k) {
    // All 32 points are written, so none is left unset. With LinCount 2 only point 1 at (0,0) and
    // point 2 at (100,100) take part, and an input of 40 maps to 40.
    const double v = k == 2 ? 100.0 : 0.0;
    out.push_back({cv + "LinX_" + std::to_string(k) + n, F(v)});
    out.push_back({cv + "LinY_" + std::to_string(k) + n, F(v)});
  }
}

// Follows the same pattern as the inputs, taking values from kRelays. The second set point, the
// mode and the fail mode start at 0 for both relays.
void AddRelay(std::vector<Assignment>& out, int c) {
  const auto& r = kRelays[static_cast<std::size_t>(c)];
  const std::string n = c == 0 ? "_0" : "_1";
  const std::string rl = "Param_Relay_";
  out.insert(out.end(), {
      {rl + "Source" + n, I(r.source)},
      {rl + "Function" + n, I(r.function)},
      {rl + "SetPoint" + n, F(r.set_point)},
      {rl + "SetPoint2" + n, F(0)},
      {rl + "Hysteresis" + n, F(r.hysteresis)},
      {rl + "Delay" + n, I(r.delay)},
      {rl + "TimeBase" + n, I(10)},
      {rl + "Mode" + n, I(0)},
      {rl + "FailMode" + n, I(0)},
  });
}

}  // namespace

// Device-wide entries come first, then each channel's blocks in turn: input 0, calculation 0,
// relay 0, then input 1, calculation 1, relay 1.
std::vector<Assignment> FactorySetup() {
  std::vector<Assignment> out = {
      {"Param_Diag_FWVersion", T("01.03.07")},
      {"Param_Diag_SerialNo", T("QD230917041")},
      {"Param_Diag_OrderIdent", T("QUENDAL-2R")},
      {"Param_Diag_OrderCode", T("QD-A2-R2-H0")},
      {"Param_Diag_DeviceTag", T("PI-101")},
      {"Param_Diag_ENPVersion", T("01.02")},
      {"Param_DispAI1", I(3)},
      {"Param_DispAI2", I(3)},
      {"Param_DispCalc1", I(0)},
      {"Param_DispCalc2", I(0)},
      {"Param_DispContrast", I(3)},
      {"Param_DispBrightness", I(4)},
      {"Param_DispToggle", I(1)},
      {"Param_Op_Hour", F(8760.5)},
      {"Param_Application", I(1)},
      // The diagnostic memory: good now, three events in the past.
      {"Param_Curr_FC_Diag", T("0000")},
      {"Param_Curr_FC_Diag_Text", I(0)},
      {"Param_Last_FC_Diag", T("F041")},
      {"Param_Last_FC_Diag_Text", I(256)},
      {"Param_Last_FC_Diag_Time", F(8410.25)},
      {"Param_FC_Diag_2", T("S801")},
      {"Param_FC_Diag_Text_2", I(8192)},
      {"Param_FC_Diag_Time_2", F(7321.5)},
      {"Param_FC_Diag_3", T("I100")},
      {"Param_FC_Diag_Text_3", I(4096)},
      {"Param_FC_Diag_Time_3", F(0.1)},
      {"Param_FC_Diag_4", T("0000")},
      {"Param_FC_Diag_5", T("0000")},
      {"Param_FC_Diag_6", T("0000")},
      {"Param_Math1_Calc_Faktor", F(1)},
      {"Param_Math2_Calc_Unit", T("")},
      {"Param_Math2_Calc_LowerBar", F(0)},
      {"Param_Math2_Calc_UpperBar", F(100)},
      {"Param_Math2_Calc_LinCount", I(2)},
      {"Param_HW_Options", I(5)},
      {"Param_FC_HW_Options", I(5)},
      {"Param_FC_HW_Options2", I(5)},
  };
  for (int c = 0; c < 2; ++c) {
    AddInput(out, c);
    AddCalculation(out, c);
    AddRelay(out, c);
  }
  return out;
}

// Every numeric identity value is an integer Variant, while tag, descriptor and date are texts.
std::vector<Assignment> FactoryIdentity() {
  return {
      {"manufacturer_id", I(243)},
      {"device_type", I(169)},
      {"request_preambles", I(5)},
      {"universal_revision", I(5)},
      {"transmitter_revision", I(4)},
      {"software_revision", I(103)},
      {"hardware_revision", I(2)},
      {"physical_signaling_code", I(0)},
      {"device_flags", I(0)},
      {"device_id", I(732225)},
      {"tag", T("PI-101")},
      {"descriptor", T("PROCESS DISPLAY")},
      {"date", T("2023-09-17")},
      {"polling_address", I(0)},
      {"device_status", I(0)},
      {"response_code", I(0)},
      {"installed_hardware", I(5)},
  };
}

// Three tests run in order: an exact name in kKept, then a name starting with one of kKeptPrefixes
// (rfind at position 0 is a starts-with test), then any name containing ResetMinMax. Param_MinAI1
// and Param_AI_ResetMinMax_0 give false. Param_AI_Tag_0 gives true, and so does
// Param_Math1_Calc_Faktor, which starts with Param_Ma but not with Param_Max.
bool IsSetupParameter(const std::string& name) {
  static constexpr std::string_view kKept[] = {
      "Param_Diag_FWVersion", "Param_Diag_SerialNo", "Param_Diag_OrderIdent", "Param_Diag_OrderCode",
      "Param_Diag_ENPVersion", "Param_Op_Hour", "Param_Reset", "Param_Store_Reset",
      "Param_Refresh_HW_Config", "Param_HW_Options", "Param_FC_HW_Options", "Param_FC_HW_Options2",
      "Param_SERVICECODE", "Param_Download", "Param_Calib_Mode",
  };
  for (auto k : kKept) {
    if (name == k) return false;
  }
  static constexpr std::string_view kKeptPrefixes[] = {
      "Param_Min", "Param_Max", "Param_Act", "Param_Curr_FC_Diag", "Param_Last_FC_Diag", "Param_FC_Diag_",
  };
  for (auto p : kKeptPrefixes) {
    if (name.rfind(p, 0) == 0) return false;
  }
  return name.find("ResetMinMax") == std::string::npos;
}

}  // namespace device
