// ddhost describe and menu as a user runs them: texts that are not UTF-8
// still give one JSON document, and neither command needs a device.
#include <gtest/gtest.h>

#include "tests/support/fixture.h"

namespace {

using testing_support::Json;
using testing_support::RunDdhost;

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// The names of items whose constant unit is this text.
std::vector<std::string> ItemsWithUnit(const Json& doc, const std::string& unit) {
  std::vector<std::string> names;
  for (const auto& item : doc["items"]) {
    if (item.contains("constant_unit") && item["constant_unit"] == unit) names.push_back(item["name"]);
  }
  return names;
}

TEST(DescribeCli, AUnitThatIsNotUtf8ReadsAsTheReplacementCharacter) {
  // The first input channel's unit: a byte that never starts UTF-8, then a
  // sequence cut short.
  const auto bad = RunDdhost({"describe", "--json", "--set", "Param_AI_Unit_0=\xff" "bar\xC3"});
  ASSERT_EQ(bad.exit_code, 0) << bad.err;
  EXPECT_EQ(bad.err, "");
  const std::string replaced = kReplacement + std::string("bar") + kReplacement;
  const auto good = RunDdhost({"describe", "--json", "--set", "Param_AI_Unit_0=" + replaced});
  ASSERT_EQ(good.exit_code, 0) << good.err;
  // The same document as for the text with the replacement already in it.
  EXPECT_EQ(bad.out, good.out);
  const Json doc = Json::parse(bad.out);
  EXPECT_FALSE(ItemsWithUnit(doc, replaced).empty());
}

TEST(DescribeCli, TheTextFormShowsSuchAUnitToo) {
  const auto run = RunDdhost({"describe", "--item", "Param_AI_Offset_0", "--set", "Param_AI_Unit_0=\xff"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find(std::string("constant_unit: \"") + kReplacement + "\""), std::string::npos) << run.out;
}

TEST(DescribeCli, TheMenuTreeShowsSuchAValue) {
  for (const bool json : {true, false}) {
    // The unit is not in use offline; --all shows it still.
    std::vector<std::string> args = {"menu", "offline", "--all", "--set", "Param_AI_Unit_0=\xfe" "mA"};
    if (json) args.push_back("--json");
    const auto run = RunDdhost(args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find(kReplacement + std::string("mA")), std::string::npos);
    if (json) {
      EXPECT_NO_THROW(Json::parse(run.out));
    }
  }
}

TEST(DescribeCli, DescribeAndMenuNeverReachForTheDevice) {
  // Nothing listens on the discard port of this host: a command that
  // connected would fail. Describing needs no device at all.
  const std::string nowhere = "hartip://127.0.0.1:9";
  const auto offline = RunDdhost({"--device", nowhere, "describe", "--json", "--item", "Param_AI_Unit_0"});
  ASSERT_EQ(offline.exit_code, 0) << offline.err;
  EXPECT_EQ(offline.out, RunDdhost({"describe", "--json", "--item", "Param_AI_Unit_0"}).out);
  const auto menu = RunDdhost({"--device", nowhere, "menu", "offline", "--json"});
  EXPECT_EQ(menu.exit_code, 0) << menu.err;
  // A device that cannot be named is still bad usage.
  const auto unknown = RunDdhost({"--device", "telnet://127.0.0.1:9", "describe", "--json"});
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_EQ(unknown.out, "");
}

}  // namespace
