// `ddhost run` against the built-in simulated device: whole outputs of the
// method scenarios, the contract's example, and the usage errors.
#include <gtest/gtest.h>

#include "tests/methods/run_cases.h"

namespace {

using namespace testing_support;

TEST(RunCommand, OutputsMatchTheExpectedRuns) {
  for (const auto& c : LoadRunCases()) {
    SCOPED_TRACE(c.name);
    const auto result = RunDdhost(c.args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(SameLines(SplitLines(ReadSourceFile("tests/golden/methods/" + c.name + ".txt")),
                          SplitLines(result.out)));
  }
}

TEST(RunCommand, BadUsageExitsWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"run", "post_read_isonline"},
      {"run", "post_read_isOnline", "--set", "Param_Nonsense=1"},
      {"run", "post_read_isOnline", "--set", "loc_isOnline"},
      {"run", "post_read_isOnline", "--device-set", "Param_Nonsense=1"},
      {"run", "post_read_isOnline", "--fail-at", "-1"},
      {"run", "post_read_isOnline", "--fail-at", "x"},
      {"run"},
  };
  for (const auto& args : cases) {
    const auto result = RunDdhost(args);
    EXPECT_EQ(result.exit_code, 2) << args.back();
    EXPECT_EQ(result.out, "") << args.back();
    EXPECT_NE(result.err.find("ddhost: "), std::string::npos) << args.back();
  }
}

}  // namespace
