// Every variable's row carries one validity rule, and the rules fall into
// the four kinds in the numbers the device description gives.
#include <map>

#include <gtest/gtest.h>

#include "catalog/names.h"
#include "variables/catalogue.h"

namespace {

using Kind = quendal::validity::Rule::Kind;

TEST(ValidityCatalog, TheRulesFallIntoTheFourKinds) {
  std::map<Kind, int> kinds;
  for (const auto* row : quendal::variables::kRowsByPosition) {
    ++kinds[row->validity.kind];
    EXPECT_EQ(row->validity.kind == Kind::Conditional, row->validity.when != nullptr)
        << row->name.text() << ": a conditional rule needs a condition, the others none";
  }
  EXPECT_EQ(kinds[Kind::Conditional], 121);
  EXPECT_EQ(kinds[Kind::Never], 2);
  EXPECT_EQ(kinds[Kind::Always], 198);
  EXPECT_EQ(kinds[Kind::Untouched], 84);
}

// The walk the build makes, repeated here so that a fault names its row.
TEST(VariableCatalog, EveryRowIsWellFormedAndStandsAtItsOwnPosition) {
  const auto& rows = quendal::variables::kRowsByPosition;
  ASSERT_EQ(rows.size(), quendal::catalog::kVariableNames.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->name.text(), quendal::catalog::kVariableNames[i]);
    EXPECT_EQ(quendal::variables::ProblemOf(*rows[i]), "") << rows[i]->name.text();
  }
}

}  // namespace
