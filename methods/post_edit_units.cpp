// Post-edit actions of the tank-linearisation units and of the units of the
// analog inputs and calculated values: they derive unit texts and scales and
// hand a channel's unit to the outputs and relays that follow it.
#include "methods/actions.h"
#include "methods/post_edit.h"

namespace quendal::methods {
namespace {

using namespace actions;

// Without a tank unit, table 1's height text shows the unit of what it
// linearises: analog input 2 (type 5, `unit_for_ai2`) or calculated value 1.
void HeightText01FromCalcType(Run& run, std::string_view unit_for_ai2) {
  // If the type is neither value, HeightUnitText_01 is left unchanged. HeightUnit01 passes
  // Param_AI_Unit_1 as the unit for input 2, while VolumeUnit01 passes Param_Calc_Unit_1.
  if (run.Int("Param_Calc_Type_1") == kLinearizeAI2) run.Copy(unit_for_ai2, "HeightUnitText_01");
  if (run.Int("Param_Calc_Type_1") == kLinearizeCV1) run.Copy("Param_Calc_Unit_0", "HeightUnitText_01");
}

// There is no Gate and no twin pair. Any nonzero Mode() counts as online. A zero or negative
// height unit makes the input's unit the tank text. A positive one derives the tank text and
// pushes it into Param_AI_Unit_0, written only online; the closing Save covers both branches.
void HeightUnit00(Run& run) {
  UnitTexts texts(run);
  const bool online = run.Mode() != 0;
  if (run.Int(kTank0.height_unit) <= 0) {
    run.Copy("Param_AI_Unit_0", kTank0.height_text);
  } else {
    texts.Height(kTank0);
    run.Copy(kTank0.height_text, "Param_AI_Unit_0");
    if (online) run.WriteWithoutSave("Param_AI_Unit_0");
  }
  run.Save();
}

// The copy direction flips on the sign. A positive volume unit drives Param_Calc_Unit_0 from the
// tank text, while zero or negative copies Param_Calc_Unit_0 into the tank text.
void VolumeUnit00(Run& run) {
  UnitTexts texts(run);
  const bool online = run.Mode() != 0;
  if (run.Int(kTank0.volume_unit) > 0) {
    texts.Volume(kTank0);
    run.Copy(kTank0.volume_text, "Param_Calc_Unit_0");
    if (online) run.WriteWithoutSave("Param_Calc_Unit_0");
  } else {
    run.Copy("Param_Calc_Unit_0", kTank0.volume_text);
  }
  run.Save();
}

// With a positive height unit, the derived text reaches Param_Calc_Unit_0 only when table 1
// linearises calculated value 1. When it linearises input 2, only the tank text is updated.
void HeightUnit01(Run& run) {
  UnitTexts texts(run);
  const bool online = run.Mode() != 0;
  if (run.Int(kTank1.height_unit) <= 0) {
    HeightText01FromCalcType(run, "Param_AI_Unit_1");
  } else {
    texts.Height(kTank1);
    if (run.Int("Param_Calc_Type_1") == kLinearizeCV1) {
      run.Copy(kTank1.height_text, "Param_Calc_Unit_0");
      if (online) run.WriteWithoutSave("Param_Calc_Unit_0");
    }
  }
  run.Save();
}

void VolumeUnit01(Run& run) {
  UnitTexts texts(run);
  const bool online = run.Mode() != 0;
  if (run.Int(kTank1.volume_unit) > 0) {
    texts.Volume(kTank1);
    run.Copy(kTank1.volume_text, "Param_Calc_Unit_1");
    if (online) run.WriteWithoutSave("Param_Calc_Unit_1");
  } else {
    // The device description fills table 1's height text here.
    HeightText01FromCalcType(run, "Param_Calc_Unit_1");
  }
  run.Save();
}

// Only a height unit of exactly 0 makes the input unit the tank text here, whereas HeightUnit00
// also accepts negatives. The first Save commits that copy before PropagateUnit reads values.
template <Twin T>
void AIUnit0(Run& run) {
  if (!Gate(run, T)) return;
  if (run.Int(kTank0.height_unit) == 0) run.Copy("Param_AI_Unit_0", kTank0.height_text);
  run.Save();
  PropagateUnit(run, kSources, kFollowsAI1, "Param_AI_Unit_0");
  run.Save();
}

template <Twin T>
void AIUnit1(Run& run) {
  if (!Gate(run, T)) return;
  if (run.Int(kTank1.height_unit) == 0 && run.Int("Param_Calc_Type_1") == kLinearizeAI2) {
    run.Copy("Param_AI_Unit_1", kTank1.height_text);
  }
  run.Save();
  // Outputs and relays that follow input 2 are updated in two passes. The Save between them runs
  // only in the online twin; the final Save runs in both.
  PropagateUnit(run, kOutputSources, kFollowsAI2, "Param_AI_Unit_1");
  if (T == Twin::kOnline) run.Save();
  PropagateUnit(run, kRelaySources, kFollowsAI2, "Param_AI_Unit_1");
  run.Save();
}

// Links a temperature unit parameter to the channel's unit and to the analog output source that
// follows that channel.
struct TemperatureChannel {
  std::string_view temperature_unit;
  Parameter unit;
  const Source& output;
};
constexpr TemperatureChannel kTemperature0 = {"Param_AI_TempUnit_0", "Param_AI_Unit_0", kAOSource0};
constexpr TemperatureChannel kTemperature1 = {"Param_AI_TempUnit_1", "Param_AI_Unit_1", kAOSource1};

template <const TemperatureChannel& C, Twin T>
void TemperatureUnit(Run& run) {
  // Gate's result is kept rather than returned at once, because the source-unit step below may
  // still run.
  const bool mine = Gate(run, T);
  if (mine) {
    CopyTemperatureText(run, C.temperature_unit, C.unit);
    if (T == Twin::kOnline) {
      run.Write(C.unit);
    } else {
      run.Save();
    }
  }
  // The online twin keeps the output's unit in step in either mode.
  if (T == Twin::kOffline && !mine) return;
  CopySourceUnit(run, C.output);
  run.Save();
}

template <Twin T>
void CalcUnit0(Run& run) {
  UnitTexts texts(run);
  if (!Gate(run, T)) return;
  if (run.Int("Param_Calc_Type_0") == kLinearizeAI1) {
    if (run.Int(kTank0.height_unit) != 0) {
      texts.Volume(kTank0);
    } else {
      run.Copy("Param_Calc_Unit_0", kTank0.volume_text);
    }
  }
  // When table 1 linearises calculated value 1 and tank 1 has no height unit, Param_Calc_Unit_0
  // becomes table 1's height text.
  if (run.Int("Param_Calc_Type_1") == kLinearizeCV1) {
    if (run.Int(kTank1.height_unit) != 0) {
      // Table 0's unit and scale give table 1's text, as the device
      // description has it.
      texts.Height(kTank0.height_unit, kTank0.height_scale, kTank1.height_text);
    } else {
      run.Copy("Param_Calc_Unit_0", kTank1.height_text);
    }
  }
  run.Save();
  PropagateUnit(run, kSources, kFollowsCalc1, "Param_Calc_Unit_0");
  run.Save();
}

// The part of the Param_Calc_Unit_1 action after its mirror is set.
void CalcUnit1Texts(Run& run, UnitTexts& texts) {
  // Both linearisation types of table 1 use tank 1's volume text. With a zero volume unit, the
  // calculated unit is copied into it.
  if (run.Int("Param_Calc_Type_1") == kLinearizeAI2 ||
      run.Int("Param_Calc_Type_1") == kLinearizeCV1) {
    if (run.Int(kTank1.volume_unit) != 0) {
      texts.Volume(kTank1);
    } else {
      run.Copy("Param_Calc_Unit_1", kTank1.volume_text);
    }
  }
  run.Save();
  PropagateUnit(run, kSources, kFollowsCalc2, "Param_Calc_Unit_1");
  run.Save();
}

template <Twin T>
void CalcUnit1(Run& run) {
  UnitTexts texts(run);
  if (!Gate(run, T)) return;
  // The copy is saved by the Save inside the online Write, or by the first Save in CalcUnit1Texts
  // for the offline twin.
  run.Copy("Param_Calc_Unit_1", "Param_Math2_Calc_Unit");
  if (T == Twin::kOnline) run.Write("Param_Math2_Calc_Unit");
  CalcUnit1Texts(run, texts);
}

template <Twin T>
void Math2CalcUnit(Run& run) {
  UnitTexts texts(run);
  if (Gate(run, T)) {
    run.Copy("Param_Math2_Calc_Unit", "Param_Calc_Unit_1");
    if (T == Twin::kOnline) {
      run.Write("Param_Calc_Unit_1");
    } else {
      run.Save();
    }
  }
  // Both twins refresh the texts and the followers in either mode.
  CalcUnit1Texts(run, texts);
}


// The four tank-unit bodies have no twin pair; each reads Mode() itself.
constexpr BodyDef kTankUnitBodies[] = {
    {"post_edit_Param_HeightUnit_00", HeightUnit00},
    {"post_edit_Param_VolumeUnit_00", VolumeUnit00},
    {"post_edit_Param_HeightUnit_01", HeightUnit01},
    {"post_edit_Param_VolumeUnit_01", VolumeUnit01},
    {"post_edit_Param_AI_Unit_0_online", AIUnit0<kOn>},
    {"post_edit_Param_AI_Unit_0_offline", AIUnit0<kOff>},
    {"post_edit_Param_AI_Unit_1_online", AIUnit1<kOn>},
    {"post_edit_Param_AI_Unit_1_offline", AIUnit1<kOff>},
    {"post_edit_Param_AI_TempUnit_0_online", TemperatureUnit<kTemperature0, kOn>},
    {"post_edit_Param_AI_TempUnit_0_offline", TemperatureUnit<kTemperature0, kOff>},
    {"post_edit_Param_AI_TempUnit_1_online", TemperatureUnit<kTemperature1, kOn>},
    {"post_edit_Param_AI_TempUnit_1_offline", TemperatureUnit<kTemperature1, kOff>},
    {"post_edit_Param_Calc_Unit_0_online", CalcUnit0<kOn>},
    {"post_edit_Param_Calc_Unit_0_offline", CalcUnit0<kOff>},
    {"post_edit_Param_Calc_Unit_1_online", CalcUnit1<kOn>},
    {"post_edit_Param_Calc_Unit_1_offline", CalcUnit1<kOff>},
    {"post_edit_Param_Math2_Calc_Unit_online", Math2CalcUnit<kOn>},
    {"post_edit_Param_Math2_Calc_Unit_offline", Math2CalcUnit<kOff>},
};

}  // namespace

// The array has static storage, so the returned span stays valid.
std::span<const BodyDef> TankUnitBodies() { return kTankUnitBodies; }

}  // namespace quendal::methods
