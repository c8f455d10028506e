// Edge cases of the channel parameters: the linearisation points, the
// service lock of the second reference-junction offset, and the rows
// themselves.
#include <set>
#include <string>

#include "catalog/registry.h"
#include "tests/support/fixture.h"
#include "variables/catalogue.h"

namespace {

using testing_support::Json;

// One variable as `ddhost describe` shows it.
Json Describe(host::Host& h, const std::string& name) {
  // No settings are passed here, so any values must already be set on the host; the single
  // requested item is the first in the list.
  return testing_support::DescribeWith(h, {}, {name})["items"][0];
}

// PointName('Y', 31, 0) gives "Param_Calc_LinY_31_0": axis, then point, then table.
std::string PointName(char axis, int point, int table) {
  return std::string("Param_Calc_Lin") + axis + "_" + std::to_string(point) + "_" +
         std::to_string(table);
}

TEST(LinearisationPoints, CarryTheirLabelsLimitsAndFormat) {
  auto h = testing_support::LoadHost();
  // Two tables of 32 points on two axes give 128 variables, all checked on one host.
  for (int table = 0; table < 2; ++table) {
    for (int point = 1; point <= 32; ++point) {
      for (char axis : {'X', 'Y'}) {
        const std::string name = PointName(axis, point, table);
        SCOPED_TRACE(name);
        const Json item = Describe(*h, name);
        const std::string k = std::to_string(point);
        // Only the first X point has a lower-case label; every other point reads "X-value k" or
        // "Y-value k", followed by its German text after "|de|".
        const std::string label = axis == 'X' && point == 1 ? "x-value 1|de|X-Wert 1"
                                  : axis == 'X' ? "X-value " + k + "|de|X-Wert " + k
                                                : "Y-value " + k + "|de|Y-Wert " + k;
        EXPECT_EQ(item["label"], label);
        EXPECT_EQ(item["type"]["code"], 0);
        EXPECT_EQ(item["type"]["display_format"], ".3f");
        EXPECT_EQ(item["type"]["edit_format"], "%G");
        // Limits appear as a one-entry object keyed "0", here -99999 and 99999.
        EXPECT_EQ(item["type"]["min"], Json({{"0", -99999}}));
        EXPECT_EQ(item["type"]["max"], Json({{"0", 99999}}));
        EXPECT_EQ(item["constant_unit"], nullptr);
        EXPECT_EQ(item["post_edit"], nullptr);
      }
    }
  }
}

// The one point whose routine never sets validity keeps whatever the host
// object holds; its siblings end valid whatever they held.
TEST(LinearisationPoints, LinY310LeavesValidityUntouched) {
  auto h = testing_support::LoadHost();
  // Both starting values are needed: with a held true, leaving validity alone and setting it true
  // look the same, so only the held false case tells them apart.
  for (hostmodel::VBool held : {hostmodel::kFalse, hostmodel::kTrue}) {
    for (const std::string name : {"Param_Calc_LinY_31_0", "Param_Calc_LinY_31_1",
                                   "Param_Calc_LinY_30_0", "Param_Calc_LinX_31_0"}) {
      SCOPED_TRACE(name + (held ? " held valid" : " held invalid"));
      // Only LinY_31_0 expects the held value back; its twin in table 1 and the neighbours
      // LinY_30_0 and LinX_31_0 must end valid.
      const bool untouched = name == "Param_Calc_LinY_31_0";
      auto attrs = std::make_shared<host::Variable>();
      attrs->SetValidity(held);
      // The routine receives the object through the base pointer, so what it writes is read back
      // from attrs.
      hostmodel::Ptr<hostmodel::DDVariable> obj = attrs;
      h->dd().ComputeVarAttrs(*h, *h, name, obj);
      EXPECT_EQ(attrs->Validity(), untouched ? held : hostmodel::kTrue);

      // A fresh object keeps validity set by the attribute pass from carrying over into this
      // check.
      auto validity = std::make_shared<host::Variable>();
      validity->SetValidity(held);
      obj = validity;
      EXPECT_EQ(h->dd().ComputeVarValidity(*h, *h, name, obj), untouched ? held : hostmodel::kTrue);
    }
  }
  // Described on its own, the point shows neither a validity nor a validity rule.
  const Json fresh = Describe(*h, "Param_Calc_LinY_31_0");
  EXPECT_EQ(fresh["validity"], nullptr);
  EXPECT_EQ(fresh["validity_rule"], nullptr);
}

// Param_AI_RefJunc_Offset_1 is writable only with the service code and
// without overfill protection; its twin on the first input only follows the
// overfill protection.
TEST(ReferenceJunctionOffset, SecondInputNeedsTheServiceCode) {
  struct Case {
    int whg;
    int code;
    bool first_writable;
    bool second_writable;
  };
  // Only the exact code 8261 with WHG 0 or 2 unlocks the second offset; 8260, 0 and -8261 do not;
  // WHG 1 locks both even with the code, and WHG 2 locks only the first.
  const Case cases[] = {{0, 8261, true, true},   {0, 8260, true, false}, {0, 0, true, false},
                        {0, -8261, true, false}, {1, 8261, false, false}, {1, 0, false, false},
                        {2, 8261, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("WHG " + std::to_string(c.whg) + ", code " + std::to_string(c.code));
    // A new host for each case keeps the settings of one case from leaking into the next.
    auto h = testing_support::LoadHost();
    h->SetValue("Param_WHG", c.whg);
    h->SetValue("Param_SERVICECODE", c.code);
    // The first offset takes its unit from the channel unit, while the second reports °C whatever
    // is set.
    h->SetValue("Param_AI_Unit_0", "mV");
    const auto first = Describe(*h, "Param_AI_RefJunc_Offset_0");
    const auto second = Describe(*h, "Param_AI_RefJunc_Offset_1");
    EXPECT_EQ(first["handling"], Json({{"read", true}, {"write", c.first_writable}}));
    EXPECT_EQ(second["handling"], Json({{"read", true}, {"write", c.second_writable}}));
    EXPECT_EQ(first["constant_unit"], "mV");
    EXPECT_EQ(second["constant_unit"], "°C");
  }
}

// The methods an action list names are registered methods.
void ExpectMethodsRegistered(std::string_view variable, const quendal::variables::Actions& a,
                             const std::string& prefix) {
  using Kind = quendal::variables::Actions::Kind;
  std::vector<std::string> names;
  const std::string own = prefix + std::string(variable);
  // Pair kinds name their methods by convention, such as prefix + variable + "_offline", so both
  // names must exist.
  if (a.kind == Kind::Pair || a.kind == Kind::PairOnlineFirst) {
    names = {own + "_offline", own + "_online"};
  } else if (a.kind == Kind::Named) {
    names.emplace_back(a.first);
    // A named list always has a first method, but its second is checked only when it is
    // registered.
    if (a.second.registered()) names.emplace_back(a.second);
  }
  for (const auto& name : names) {
    // Find gives a negative index for a name that is not in the method catalogue.
    EXPECT_GE(quendal::catalog::kMethods.Find(name), 0) << name << " is not a method";
  }
}

// Every generated row is a registered variable, once, and well formed.
TEST(ChannelRows, AreRegisteredOnceAndWellFormed) {
  namespace v = quendal::variables;
  std::set<std::string_view> seen;
  namespace ch = v::channels;
  // The twelve generated row tables, each checked by the same rules.
  const std::span<const v::VarDef> parts[] = {
      ch::analog_inputs::kInput1,     ch::analog_inputs::kInput2, ch::analog_inputs::kInput1Range,
      ch::analog_inputs::kInput2Range, ch::calculated_values::kCalc1,
      ch::calculated_values::kCalc2,  ch::calculated_values::kMath, ch::points::kRows,
      ch::outputs::kOutput1,          ch::outputs::kOutput2,      ch::outputs::kRelay1,
      ch::outputs::kRelay2};
  // The inner loop is the body of the outer one, so each row of every table passes through the
  // checks below.
  for (std::span<const v::VarDef> part : parts)
  for (const auto& row : part) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_GE(quendal::catalog::kVariables.Find(row.name), 0);
    // The second member of insert's result is false for a name already seen in any table, which
    // catches duplicates across tables.
    EXPECT_TRUE(seen.insert(row.name).second) << "generated twice";
    EXPECT_TRUE(row.label.has_value() && !row.label->empty());
    EXPECT_TRUE(row.help.has_value() && !row.help->empty());
    EXPECT_EQ(row.classes, v::C({8}));
    EXPECT_EQ(row.handling.kind, v::Handling::Kind::Rule);
    const auto& t = row.type;
    // Enumerations must have size 2 and at least one entry or group.
    if (t.code == v::kEnum) {
      EXPECT_EQ(t.size, 2);
      EXPECT_TRUE(!t.entries.empty() || !t.groups.empty());
    }
    // The order of the bounds is checked only when both are present.
    if (t.min.present() && t.max.present()) {
      EXPECT_LE(t.min.value, t.max.value);
    }
    if (row.unit.from.registered()) {
      EXPECT_GE(quendal::catalog::kVariables.Find(row.unit.from), 0);
    }
    ExpectMethodsRegistered(row.name, row.post_edit, "post_edit_");
    ExpectMethodsRegistered(row.name, row.post_read, "post_edit_");
    ExpectMethodsRegistered(row.name, row.post_write, "post_write_");
  }
  // Together the tables hold 239 distinct rows, so adding or dropping a row changes this count.
  EXPECT_EQ(seen.size(), 239u);
}

}  // namespace
