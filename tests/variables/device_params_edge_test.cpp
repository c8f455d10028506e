// Edge cases of the device parameters that the whole-document goldens do not
// show by themselves.
#include <gtest/gtest.h>

#include "tests/support/fixture.h"

namespace {

using testing_support::LoadHost;

// The diagnostic code text is an ordinary enumeration of 30 codes; the
// device reports no code 8388608, so a host asking for it finds no text.
TEST(DeviceParamsEdge, DiagnosticCodesHaveNoTextFor8388608) {
  auto h = LoadHost();
  for (const char* name : {"Param_Curr_FC_Diag_Text", "Param_FC_Diag_Text_6"}) {
    auto v = h->ComputeVariable(name);
    auto spec = v->TypeSpec();
    EXPECT_EQ(spec->EnumValue(8388608), nullptr) << name;
    ASSERT_NE(spec->EnumValue(4194304), nullptr) << name;
    EXPECT_EQ(spec->EnumValue(4194304)->Description(), "Failure calibration AO2|de|Fehler Abgleich AO2");
    ASSERT_NE(spec->EnumValue(2097152), nullptr) << name;
    EXPECT_EQ(spec->EnumValue(2097152)->Description(), "Failure calibration AO1|de|Fehler Abgleich AO1");
  }
}

// Nothing is kept between calls: on one host, a change of the lock, the
// decimal places, the unit text or a channel switch shows in the next
// computation.
TEST(DeviceParamsEdge, AttributesFollowTheValuesOnEveryCall) {
  auto h = LoadHost();
  auto writable = [&](const char* name) { return h->ComputeVariable(name)->handling.at(0) != 0; };
  EXPECT_TRUE(writable("Param_Reset"));
  EXPECT_TRUE(writable("Param_Diag_DeviceTag"));
  h->SetValue("Param_WHG", host::Variant(1));
  EXPECT_FALSE(writable("Param_Reset"));
  EXPECT_FALSE(writable("Param_Diag_DeviceTag"));
  h->SetValue("Param_WHG", host::Variant(0));
  EXPECT_TRUE(writable("Param_Reset"));

  auto display = [&] {
    auto spec = h->ComputeVariable("Param_MaxAI2")->TypeSpec();
    return static_cast<host::TypeSpec&>(*spec).display_format.value_or("");
  };
  EXPECT_EQ(display(), ".0f");
  h->SetValue("Param_AI_DecimalPoint_1", host::Variant(3));
  EXPECT_EQ(display(), ".3f");
  h->SetValue("Param_AI_DecimalPoint_1", host::Variant(4));
  EXPECT_EQ(display(), ".4f");

  EXPECT_EQ(h->ComputeVariable("Param_MinAI2")->constant_unit, "");
  h->SetValue("Param_AI_Unit_1", host::Variant("bar"));
  EXPECT_EQ(h->ComputeVariable("Param_MinAI2")->constant_unit, "bar");

  EXPECT_FALSE(h->ComputeVariable("Param_ActM1")->handling.at(1) != 0);
  h->SetValue("Param_Calc_Type_0", host::Variant(2));
  EXPECT_TRUE(writable("Param_ActM1"));
}

}  // namespace
