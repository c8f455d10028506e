// The service code is a site setting: QUENDAL_SERVICE_CODE, read once when
// the module is loaded, decides which Param_SERVICECODE unlocks the service
// parameters; without it (or with anything but a number from 0 to 9999) the
// code is 8261. Each case runs ddhost in a child process with its own
// environment, since the module reads the setting only at load.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fixture.h"

namespace {

using testing_support::Json;
using testing_support::RunDdhost;

const std::vector<std::string> kServiceLocked = {"Param_Diag_OrderIdent", "Param_Diag_OrderCode",
                                                 "Param_Diag_SerialNo", "Param_Refresh_HW_Config",
                                                 "Param_AI_RefJunc_Offset_1"};

struct Case {
  std::optional<std::string> setting;  // QUENDAL_SERVICE_CODE, nullopt: not set
  std::string entered;                 // Param_SERVICECODE
  std::string whg;                     // Param_WHG
  bool writable;
};

TEST(ServiceCode, TheSiteSettingDecidesWhichCodeUnlocks) {
  const std::vector<Case> cases = {
      {std::nullopt, "8261", "0", true},
      {std::nullopt, "1234", "0", false},
      {"1234", "1234", "0", true},
      {"1234", "8261", "0", false},
      {"1234", "1234", "1", false},  // overfill protection locks whatever the code
      {"1234", "1234", "2", true},   // only WHG = 1 locks the service parameters
      {"0", "0", "0", true},
      {"9999", "9999", "0", true},
      // Anything but a number from 0 to 9999 leaves the default.
      {"", "8261", "0", true},
      {"abc", "8261", "0", true},
      {"12x", "12", "0", false},
      {"10000", "10000", "0", false},
      {"10000", "8261", "0", true},
      {"-1", "-1", "0", false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"describe", "--json", "--set", "Param_SERVICECODE=" + c.entered,
                                     "--set", "Param_WHG=" + c.whg};
    for (const auto& name : kServiceLocked) args.insert(args.end(), {"--item", name});
    const auto run = RunDdhost(args, {{"QUENDAL_SERVICE_CODE", c.setting}});
    const std::string what = "setting " + (c.setting ? '"' + *c.setting + '"' : "unset") +
                             ", entered " + c.entered + ", WHG " + c.whg;
    ASSERT_EQ(run.exit_code, 0) << what << ": " << run.err;
    const Json doc = Json::parse(run.out);
    ASSERT_EQ(doc["items"].size(), kServiceLocked.size()) << what;
    for (const auto& item : doc["items"]) {
      EXPECT_EQ(item["handling"], (Json{{"read", true}, {"write", c.writable}}))
          << item["name"] << " with " << what;
    }
  }
}

}  // namespace
