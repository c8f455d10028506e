// The channel parameters as `ddhost describe --json` prints them, compared
// whole under contrasting settings: signal types, ranges, application,
// temperature units, decimal places, sources, relay functions, overfill
// protection and service code.
#include <string>
#include <vector>

#include "tests/support/fixture.h"

namespace {

using testing_support::Json;

// Each golden document holds the values to set and the expected document.
Json Golden(const std::string& scenario) {
  // The path is built from the scenario name alone, so "locked" reads
  // tests/golden/channels/locked.json; every name in the instantiation list needs such a file.
  return testing_support::ReadGolden("tests/golden/channels/" + scenario + ".json");
}

// Collects the item names in document order so that the description asks for exactly the variables
// the golden lists and no others from the catalogue.
std::vector<std::string> ItemNames(const Json& describe) {
  std::vector<std::string> names;
  for (const auto& item : describe["items"]) names.push_back(item["name"].get<std::string>());
  return names;
}

// Strings stay text and integers become 32-bit integers; every other value is read as a double, so
// 3 becomes an int32 while 2.5 stays 2.5.
std::vector<std::pair<std::string, host::Variant>> Settings(const Json& set) {
  std::vector<std::pair<std::string, host::Variant>> out;
  for (const auto& [name, value] : set.items()) {
    if (value.is_string()) {
      out.emplace_back(name, host::Variant(value.get<std::string>()));
    } else if (value.is_number_integer()) {
      out.emplace_back(name, host::Variant(value.get<std::int32_t>()));
    } else {
      out.emplace_back(name, host::Variant(value.get<double>()));
    }
  }
  return out;
}

class ChannelDescribe : public ::testing::TestWithParam<std::string> {};

TEST_P(ChannelDescribe, ReferenceHostGivesTheWholeDocument) {
  const Json golden = Golden(GetParam());
  auto h = testing_support::LoadHost();
  // The settings go onto the loaded host before the named items are described, so the document
  // reflects them.
  const Json actual =
      testing_support::DescribeWith(*h, Settings(golden["set"]), ItemNames(golden["describe"]));
  EXPECT_TRUE(testing_support::SameJson(golden["describe"], actual));
}

TEST_P(ChannelDescribe, DdhostPrintsTheWholeDocument) {
  const Json golden = Golden(GetParam());
  std::vector<std::string> args = {"describe", "--json"};
  for (const auto& name : ItemNames(golden["describe"])) {
    args.push_back("--item");
    args.push_back(name);
  }
  for (const auto& [name, value] : golden["set"].items()) {
    args.push_back("--set");
    // Strings are passed bare and other values through dump(), so "mV" gives Param_AI_Unit_0=mV
    // without quotes and 1 gives Param_WHG=1.
    args.push_back(name + "=" + (value.is_string() ? value.get<std::string>() : value.dump()));
  }
  const auto run = testing_support::RunDdhost(args);
  // Stops before parsing when the run fails and shows its error output, so a failed run is not
  // reported as bad JSON.
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(testing_support::SameJson(golden["describe"], Json::parse(run.out)));
}

// Each scenario name parameterises both tests, once through the host and once through the command
// line.
INSTANTIATE_TEST_SUITE_P(Settings, ChannelDescribe,
                         ::testing::Values("nothing_set", "current_voltage", "temperature",
                                           "locked", "out_of_range"));

}  // namespace
