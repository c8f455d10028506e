// Every menu, whole, under contrasting settings: in process and through
// `ddhost describe --json`.
#include <gtest/gtest.h>

#include "catalog/names.h"
#include "tests/support/fixture.h"

namespace {

using testing_support::Json;
using testing_support::LoadHost;
using testing_support::ReadGolden;
using testing_support::RunDdhost;
using testing_support::SameJson;

// Each file holds the assignments ("sets") and the expected document.
const char* const kCases[] = {
    "nothing_set",
    "two_channels_relays_both_tables",
    "relays_only_cv2_linearises_difference",
    "second_channel_differential_pressure",
};

// Copies the registered menu names into strings, used both as the Describe list and as the --item
// arguments.
std::vector<std::string> MenuNames() {
  return {quendal::catalog::kMenuNames.begin(), quendal::catalog::kMenuNames.end()};
}

Json Golden(const std::string& name) { return ReadGolden("tests/golden/menus/" + name + ".json"); }

TEST(MenuGolden, EveryMenuUnderContrastingSettings) {
  for (const char* name : kCases) {
    const Json golden = Golden(name);
    auto h = LoadHost();
    for (const auto& [variable, value] : golden["sets"].items()) {
      // Each value goes back to JSON text with dump() and is parsed by ParseValue; the command
      // line gets the same text through --set below.
      h->SetValue(variable, host::ParseValue(value.dump()));
    }
    EXPECT_TRUE(SameJson(golden["expected"], host::Describe(*h, MenuNames()))) << name;
  }
}

TEST(MenuGolden, DdhostDescribeGivesEveryMenuUnderTheSetValues) {
  for (const char* name : kCases) {
    const Json golden = Golden(name);
    std::vector<std::string> args = {"describe", "--json"};
    // One --item pair per menu, in registry order, so ddhost describes the same menus as the
    // in-process test.
    for (const auto& menu : MenuNames()) args.insert(args.end(), {"--item", menu});
    for (const auto& [variable, value] : golden["sets"].items()) {
      args.insert(args.end(), {"--set", variable + "=" + value.dump()});
    }
    auto r = RunDdhost(args);
    // A non-zero exit fails here and shows ddhost's error output.
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(SameJson(golden["expected"], Json::parse(r.out))) << name;
  }
}

}  // namespace
