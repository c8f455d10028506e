// ddhost's exit statuses and messages for the common cases.
#include <gtest/gtest.h>

#include "tests/support/fixture.h"

namespace {

using testing_support::RunDdhost;

// Each case runs ddhost as its own process. Help requests exit 0. Usage errors exit 2: no command,
// an unknown command or option, a bad --item name, an unknown --set variable, or a --set with no
// "=". A module path that cannot be loaded exits 1.
TEST(Cli, ExitStatusesFollowTheConventions) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
  };
  const Case cases[] = {
      {{"--help"}, 0},
      {{"describe", "--help"}, 0},
      {{"info", "--help"}, 0},
      {{}, 2},
      {{"no-such-command"}, 2},
      {{"info", "--no-such-option"}, 2},
      {{"describe", "--json", "--item", "param_ai_unit_0"}, 2},
      {{"describe", "--json", "--set", "NoSuchVariable=1"}, 2},
      {{"describe", "--json", "--set", "Param_WHG"}, 2},
      {{"--module", "/nonexistent/DDCQMV_HF3A90401.so", "info"}, 1},
      {{"--module", "/nonexistent/DDCQMV_HF3A90401.so", "describe", "--json"}, 1},
  };
  for (const auto& c : cases) {
    auto r = RunDdhost(c.args);
    std::string joined;
    // The joined arguments, each followed by a blank, name the failing case in every message.
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.exit_code, c.exit_code) << joined << "\n" << r.err;
    if (c.exit_code != 0) {
      // One line on standard error that says what was wrong.
      EXPECT_FALSE(r.err.empty()) << joined;
      // The first newline must be the last character, so the message is exactly one line. The
      // emptiness check above matters because on an empty err both find and size() - 1 give npos
      // and this check would pass.
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << joined << ": " << r.err;
    }
  }
}

// Text that parses as JSON becomes that JSON value: "1" the integer 1, "-2.5" the double -2.5, and
// the quoted "5" the string 5. Anything else, including the empty text, is kept as the literal
// string.
TEST(Cli, SetValuesAreReadAsJsonWhenTheyParseAndAsTextOtherwise) {
  const std::pair<std::string, host::Variant> cases[] = {
      {"1", host::Variant(std::int64_t{1})},
      {"-2.5", host::Variant(2.5 * -1)},
      {"\"5\"", host::Variant(std::string("5"))},
      {"mA", host::Variant(std::string("mA"))},
      {"TANK-01", host::Variant(std::string("TANK-01"))},
      {"", host::Variant(std::string(""))},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(host::ParseValue(text), expected) << text;
}

TEST(Cli, DescribeItemOnlyListsTheNamedItemsInRegistryOrder) {
  // The items are named in the reverse of registry order, and the output must still follow the
  // registry, so Param_WHG comes first.
  auto r = RunDdhost({"describe", "--json", "--item", "root_menu_online", "--item", "Param_WHG"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto doc = nlohmann::json::parse(r.out);
  ASSERT_EQ(doc["items"].size(), 2u);
  EXPECT_EQ(doc["items"][0]["name"], "Param_WHG");
  EXPECT_EQ(doc["items"][1]["name"], "root_menu_online");
  EXPECT_TRUE(doc["error_log"].is_array());
}

}  // namespace
