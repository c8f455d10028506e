// The whole description of every device parameter that belongs to no
// channel, under contrasting settings: nothing set; locked by overfill
// protection with the right service code and every channel on; unlocked with
// the right service code and resets refused; and values outside the expected
// ones (WHG 2, a wrong service code, decimal places 7, -1, 5 and 2.5, a
// negative signal type). Each golden file holds its settings and the whole
// expected document.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fixture.h"

namespace {

using testing_support::Json;

const std::vector<std::string> kScenarios = {"unset", "locked", "service", "out_of_range"};

std::string GoldenPath(const std::string& scenario) {
  return "tests/golden/variables/device_params_" + scenario + ".json";
}

host::Variant ToVariant(const Json& value) {
  if (value.is_string()) return host::Variant(value.get<std::string>());
  if (value.is_number_integer()) return host::Variant(value.get<std::int32_t>());
  return host::Variant(value.get<double>());
}

std::vector<std::string> ItemNames(const Json& describe) {
  std::vector<std::string> names;
  for (const auto& item : describe["items"]) names.push_back(item["name"]);
  return names;
}

TEST(DeviceParams, WholeDescriptionUnderContrastingSettings) {
  for (const auto& scenario : kScenarios) {
    SCOPED_TRACE(scenario);
    const Json golden = testing_support::ReadGolden(GoldenPath(scenario));
    ASSERT_EQ(golden["describe"]["items"].size(), 74u);
    std::vector<std::pair<std::string, host::Variant>> sets;
    for (const auto& [name, value] : golden["sets"].items()) sets.emplace_back(name, ToVariant(value));
    auto h = testing_support::LoadHost();
    EXPECT_TRUE(testing_support::SameJson(
        golden["describe"], testing_support::DescribeWith(*h, sets, ItemNames(golden["describe"]))));
  }
}

// The same documents through the command line, values given as text.
TEST(DeviceParams, DdhostDescribeGivesTheSameDocuments) {
  for (const auto& scenario : kScenarios) {
    SCOPED_TRACE(scenario);
    const Json golden = testing_support::ReadGolden(GoldenPath(scenario));
    std::vector<std::string> args = {"describe", "--json"};
    for (const auto& name : ItemNames(golden["describe"])) args.insert(args.end(), {"--item", name});
    for (const auto& [name, value] : golden["sets"].items()) {
      const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
      args.insert(args.end(), {"--set", name + "=" + text});
    }
    const auto run = testing_support::RunDdhost(args, {{"QUENDAL_SERVICE_CODE", std::nullopt}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(testing_support::SameJson(golden["describe"], Json::parse(run.out)));
  }
}

}  // namespace
