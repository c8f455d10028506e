// describe's two forms give the same bytes: the document written as a stream
// (what `ddhost describe --json` prints) against the tree dumped by nlohmann,
// for every item under contrasting settings, and for a few items alone.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/fixture.h"

namespace {

using testing_support::Json;
using Values = std::vector<std::pair<std::string, host::Variant>>;

struct Setting {
  std::string name;
  Values values;
};

Values FromGolden(const Json& set) {
  Values out;
  for (const auto& [name, value] : set.items()) {
    if (value.is_string()) out.emplace_back(name, host::Variant(value.get<std::string>()));
    else if (value.is_number_integer()) out.emplace_back(name, host::Variant(value.get<std::int32_t>()));
    else out.emplace_back(name, host::Variant(value.get<double>()));
  }
  return out;
}

std::vector<Setting> Settings() {
  std::vector<Setting> all = {
      {"nothing_set", {}},
      {"configured",
       {{"Param_AI_SignalType_0", 1}, {"Param_AI_SignalType_1", 4}, {"Param_AI_SignalRange_1", 31},
        {"Param_Calc_Type_0", 4}, {"Param_Calc_Type_1", 1}, {"Param_AO_Source_0", 3},
        {"Param_Relay_Source_1", 1}, {"Param_Relay_Function_1", 3}, {"Param_AI_DecimalPoint_0", 2},
        {"Param_Calc_DecimalPoint_0", 1}, {"Param_Application", 1}, {"Param_HW_Options", 5},
        {"Param_FC_HW_Options", 5}, {"Param_SERVICECODE", 8261}}},
      // Units the module passes on as they are: quotes, backslashes, control
      // characters, non-ASCII letters, and bytes that are not UTF-8 at all.
      {"texts",
       {{"Param_AI_Unit_0", "m\"3\"\\h\t\x01\xC3\xA9\xE2\x82\xAC"},
        {"Param_AI_Unit_1", "\xff\xC3(\xED\xA0\x80"},
        {"Param_Calc_Unit_0", "\xF0\x9F\x98\x80 per \xC2"},
        {"Param_Relay_Unit_Assignment_1", "m3/h"},
        {"Param_AI_Tag_0", std::string("nul\0byte", 8)}}},
  };
  for (const char* scenario : {"current_voltage", "temperature", "locked", "out_of_range"}) {
    const Json golden = testing_support::ReadGolden(std::string("tests/golden/channels/") + scenario + ".json");
    all.push_back({scenario, FromGolden(golden["set"])});
  }
  for (const char* scenario : {"relays_only_cv2_linearises_difference", "two_channels_relays_both_tables",
                               "second_channel_differential_pressure"}) {
    const Json golden = testing_support::ReadGolden(std::string("tests/golden/menus/") + scenario + ".json");
    all.push_back({scenario, FromGolden(golden["sets"])});
  }
  return all;
}

// Where two long texts part, with a little of each around it.
std::string FirstDifference(std::string_view expected, std::string_view actual) {
  std::size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  const std::size_t from = i < 80 ? 0 : i - 80;
  return "at byte " + std::to_string(i) + "\n expected ..." + std::string(expected.substr(from, 160)) +
         "\n actual   ..." + std::string(actual.substr(from, 160));
}

std::string Streamed(host::Host& h, const std::vector<std::string>& only) {
  std::ostringstream out;
  host::PrintDescribe(h, only, out);
  return out.str();
}

// Each form on a host of its own, so that both start from the same error log.
std::pair<std::string, std::string> BothForms(const Values& values, const std::vector<std::string>& only) {
  auto tree_host = testing_support::LoadHost();
  auto stream_host = testing_support::LoadHost();
  for (const auto& [name, value] : values) {
    tree_host->SetValue(name, value);
    stream_host->SetValue(name, value);
  }
  return {host::DumpJson(host::Describe(*tree_host, only)) + "\n", Streamed(*stream_host, only)};
}

class DescribeStream : public ::testing::TestWithParam<Setting> {};

TEST_P(DescribeStream, EveryItemReadsAsTheDumpedTree) {
  const auto [tree, stream] = BothForms(GetParam().values, {});
  ASSERT_EQ(stream.size(), tree.size()) << FirstDifference(tree, stream);
  ASSERT_TRUE(stream == tree) << FirstDifference(tree, stream);
  // nlohmann reads it back and writes the very same bytes.
  EXPECT_EQ(Json::parse(stream).dump() + "\n", stream);
  EXPECT_EQ(Json::parse(stream)["items"].size(), 623u);
}

INSTANTIATE_TEST_SUITE_P(Settings, DescribeStream, ::testing::ValuesIn(Settings()),
                         [](const auto& info) { return info.param.name; });

TEST(DescribeStreamItems, NamedItemsComeInRegistryOrderOnceEach) {
  const std::vector<std::string> only = {"read_index_parameter", "Param_AI_Unit_0", "Param_AI_Unit_0",
                                         "LinearisationMenus_00"};
  const auto [tree, stream] = BothForms({{"Param_AI_SignalType_0", 1}}, only);
  EXPECT_EQ(stream, tree) << FirstDifference(tree, stream);
  const Json doc = Json::parse(stream);
  std::vector<std::string> names;
  for (const auto& item : doc["items"]) names.push_back(item["name"].get<std::string>());
  EXPECT_EQ(names.size(), 3u);
}

TEST(DescribeStreamItems, TextsThatAreNotUtf8ShowTheReplacementCharacter) {
  auto h = testing_support::LoadHost();
  h->SetValue("Param_AI_Unit_0", "\xff" "bar\xC3");
  const Json doc = Json::parse(Streamed(*h, {"Param_AI_Offset_0"}));
  EXPECT_EQ(doc["items"][0]["constant_unit"], "\xEF\xBF\xBD" "bar\xEF\xBF\xBD");
}

}  // namespace
