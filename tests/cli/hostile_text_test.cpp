// Texts that are not UTF-8, given to a host value with --set: every job that
// shows the value still does its work and prints what it promises (JSON that
// parses, the value with the replacement character where its bytes make no
// character), never an internal error.
#include <gtest/gtest.h>

#include "tests/support/fixture.h"

namespace {

using testing_support::RunDdhost;

constexpr const char* kBroken = "Param_Diag_DeviceTag=ab\xff" "c";
constexpr const char* kReplacement = "ab\xef\xbf\xbd" "c";  // U+FFFD between the good bytes

TEST(HostileText, ATextThatIsNotUtf8IsShownWithTheReplacementCharacter) {
  struct Case {
    std::vector<std::string> args;
    bool json, shows_value;
  };
  const Case cases[] = {
      {{"describe", "--json", "--set", kBroken}, true, false},
      {{"menu", "offline", "--json", "--set", kBroken}, true, true},
      {{"menu", "offline", "--set", kBroken}, false, true},
  };
  for (const auto& c : cases) {
    std::string job;
    for (const auto& a : c.args) job += a + " ";
    const auto r = RunDdhost(c.args);
    EXPECT_EQ(r.exit_code, 0) << job << "\n" << r.err;
    if (c.json) {
      EXPECT_FALSE(nlohmann::json::parse(r.out, nullptr, false).is_discarded()) << job << "printed no JSON";
    }
    if (c.shows_value) {
      EXPECT_NE(r.out.find(kReplacement), std::string::npos) << job << "does not show the value";
    }
  }
}

}  // namespace
