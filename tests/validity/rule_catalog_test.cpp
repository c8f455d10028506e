// Every variable has exactly one validity rule, and the rules fall into the
// four kinds in the numbers the device description gives.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "catalog/names.h"
#include "catalog/registry.h"
#include "validity/rules.h"

namespace {

using quendal::validity::Kind;
using quendal::validity::Rule;

TEST(ValidityCatalog, EveryVariableHasExactlyOneRule) {
  std::map<std::string, int> count;
  std::map<Kind, int> kinds;
  for (auto part : {quendal::validity::DeviceParameterRules(), quendal::validity::ChannelRules(),
                    quendal::validity::HartAndLocalRules()}) {
    for (const Rule& rule : part) {
      EXPECT_GE(quendal::catalog::kVariables.Find(rule.name), 0)
          << "rule for an unregistered name: \"" << rule.name << '"';
      ++count[std::string(rule.name)];
      ++kinds[rule.kind];
      EXPECT_EQ(rule.kind == Kind::Conditional, rule.when != nullptr)
          << rule.name << ": a conditional rule needs a condition, the others none";
    }
  }
  for (std::string_view name : quendal::catalog::kVariableNames) {
    EXPECT_EQ(count[std::string(name)], 1) << name;
  }
  EXPECT_EQ(count.size(), quendal::catalog::kVariableNames.size());
  EXPECT_EQ(kinds[Kind::Conditional], 121);
  EXPECT_EQ(kinds[Kind::Never], 2);
  EXPECT_EQ(kinds[Kind::Always], 198);
  EXPECT_EQ(kinds[Kind::Untouched], 84);
}

}  // namespace
