// HART universal variables, the HART code tables and the module-local
// variables.
#include <string>
#include <vector>

#include "catalog/names.h"
#include "tests/support/fixture.h"

namespace {

using testing_support::Json;
using testing_support::LoadHost;
using testing_support::ReadGolden;
using testing_support::SameJson;

// Validity belongs to the validity rules and is checked with them.
Json WithoutValidity(Json doc) {
  for (auto& item : doc["items"]) {
    item.erase("validity");
    item.erase("validity_rule");
  }
  doc.erase("error_log");
  return doc;
}

std::vector<std::string> NamesOf(const Json& doc) {
  std::vector<std::string> names;
  for (const auto& item : doc["items"]) names.push_back(item["name"].get<std::string>());
  return names;
}

TEST(HartVariables, AttributesAsDescribed) {
  auto h = LoadHost();
  Json expected = ReadGolden("tests/golden/variables/hart_and_local.json");
  Json actual = testing_support::DescribeWith(*h, {}, NamesOf(expected));
  EXPECT_TRUE(SameJson(expected, WithoutValidity(actual)));
}

// The code tables: values in the order they are added, bound, class 12 and
// nothing else but the type; entries 250 to 253 as the tables share them.
TEST(HartVariables, CodeTables) {
  auto h = LoadHost();
  Json expected = ReadGolden("tests/golden/variables/code_tables.json");
  std::vector<std::string> names;
  for (const auto& [name, table] : expected["tables"].items()) names.push_back(name);
  Json doc = testing_support::DescribeWith(*h, {}, names);
  ASSERT_EQ(doc["items"].size(), 16u);
  for (const auto& item : doc["items"]) {
    const std::string name = item["name"];
    SCOPED_TRACE(name);
    const Json& table = expected["tables"][name];
    EXPECT_TRUE(item["label"].is_null());
    EXPECT_TRUE(item["help"].is_null());
    EXPECT_TRUE(item["handling"].is_null());
    EXPECT_EQ(item["class"], Json{12});
    EXPECT_EQ(item["type"]["code"], 4);
    EXPECT_EQ(item["type"]["size"], 1);
    EXPECT_EQ(item["type"]["enum_bound"], table["bound"]);
    Json values = Json::array();
    for (const auto& e : item["type"]["enum"]) {
      values.push_back(e["value"]);
      EXPECT_FALSE(e["description"].get<std::string>().empty()) << e["value"];
    }
    EXPECT_EQ(values, table["values"]);
    if (name == "unique_device_type_code") continue;  // its 253 and 254 are its own
    for (const auto& e : item["type"]["enum"]) {
      const int v = e["value"];
      if (v < 250) continue;
      const std::string description = expected["shared"][v - 250]["description"];
      EXPECT_EQ(e["description"], description);
      // The unit table gives them help texts with the same language variants.
      const std::string help =
          name == "units_code" ? expected["units_shared_help_english"][v - 250].get<std::string>() +
                                     description.substr(description.find('|'))
                               : std::string();
      EXPECT_EQ(e["help"], help);
    }
  }
}

// Makers and device models carry neutral designations only.
TEST(HartVariables, NeutralDesignations) {
  auto h = LoadHost();
  const std::vector<std::pair<std::string, std::string>> tables = {
      {"company_identification_code", "Manufacturer "},
      {"rosemount_model_code", "Model "},
      {"rosemount_analytical_model_code", "Model "},
      {"kayray_model_code", "Model "},
      {"micro_motion_model_code", "Model "}};
  for (const auto& [name, prefix] : tables) {
    Json item = testing_support::DescribeWith(*h, {}, {name})["items"][0];
    for (const auto& e : item["type"]["enum"]) {
      const int v = e["value"];
      if (v >= 250) continue;
      EXPECT_EQ(e["description"], prefix + std::to_string(v)) << name;
      EXPECT_EQ(e["help"], "") << name;
    }
  }
}

// physical_signaling_code and device_flags read the code table's entries
// whenever they are computed.
TEST(HartVariables, BorrowedDescriptionsAreReadOnEveryCall) {
  auto h = LoadHost();
  auto replace = [&](const std::string& table, std::int32_t value, const std::string& text) {
    auto spec = std::make_shared<host::TypeSpec>();
    auto entry = std::make_shared<host::EnumValue>();
    entry->SetDescription(text);
    spec->AddEnumValue(value, entry);
    auto v = h->VariableOrThrow(table);
    v->TypeSpec();  // the host fills it the first time it is asked for; then replace it
    v->spec = spec;
  };
  auto descriptions = [&](const std::string& name) {
    auto v = h->ComputeVariable(name);
    std::vector<std::string> out;
    auto* spec = static_cast<host::TypeSpec*>(v->spec.get());
    for (const auto& [value, e] : spec->enums) out.push_back(e->Description());
    for (const auto& [mask, e] : spec->bit_enums) {
      out.push_back(*static_cast<host::BitEnumValue*>(e.get())->description);
    }
    return out;
  };
  EXPECT_EQ(descriptions("physical_signaling_code")[2], "RS-485|fr|RS 485|kt|.b.RS-485.e.");
  replace("physical_signaling_codes", 2, "changed");
  EXPECT_EQ(descriptions("physical_signaling_code"), (std::vector<std::string>{"", "", "changed"}));
  replace("flag_assignment", 4, "bridge");
  EXPECT_EQ(descriptions("device_flags"), (std::vector<std::string>{"", "", "bridge"}));
}

// Flag 12 marks exactly the 73 variables that never go to the device.
TEST(HartVariables, LocalVariablesCarryFlag12) {
  auto h = LoadHost();
  const std::vector<std::string> names(quendal::catalog::kVariableNames.begin(),
                                       quendal::catalog::kVariableNames.end());
  int local = 0;
  for (const auto& name : names) {
    auto v = h->ComputeVariable(name);
    auto flags = v->klass->TrueIndexes();
    if (std::find(flags.begin(), flags.end(), 12) != flags.end()) ++local;
  }
  EXPECT_EQ(local, 73);
}

}  // namespace
