// The locks over the whole catalogue: overfill protection (Param_WHG) makes
// exactly the 252 write-locked variables read only, and only Param_WHG = 1
// locks the device tag and the service parameters; the service code makes
// exactly the five service-locked variables writable.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalog/names.h"
#include "tests/support/fixture.h"

namespace {

using Sets = std::vector<std::pair<std::string, host::Variant>>;

// The variables that are readable and writable under these settings.
std::set<std::string> Writable(const Sets& sets) {
  auto h = testing_support::LoadHost();
  for (const auto& [name, value] : sets) h->SetValue(name, value);
  std::set<std::string> out;
  for (std::string_view n : quendal::catalog::kVariableNames) {
    auto v = h->ComputeVariable(std::string(n));
    auto read = v->handling.find(1), write = v->handling.find(0);
    if (read != v->handling.end() && read->second && write != v->handling.end() && write->second) {
      out.insert(std::string(n));
    }
  }
  return out;
}

std::set<std::string> Minus(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::set<std::string> out;
  for (const auto& x : a) {
    if (!b.count(x)) out.insert(x);
  }
  return out;
}

TEST(HandlingLocks, OverfillProtectionAndServiceCodeOverTheWholeCatalogue) {
  const auto open = Writable({{"Param_WHG", 0}});
  const auto whg1 = Writable({{"Param_WHG", 1}});
  const auto whg2 = Writable({{"Param_WHG", 2}});
  // Any WHG other than 0 write-locks; only WHG 1 also locks the device tag.
  auto locked = Minus(open, whg2);
  EXPECT_EQ(locked.size(), 252u);
  locked.insert("Param_Diag_DeviceTag");
  EXPECT_EQ(Minus(open, whg1), locked);
  EXPECT_TRUE(Minus(whg1, open).empty());
  EXPECT_TRUE(Minus(whg2, open).empty());
  EXPECT_TRUE(open.count("Param_Diag_DeviceTag") && whg2.count("Param_Diag_DeviceTag"));

  const std::set<std::string> service = {"Param_Diag_OrderIdent", "Param_Diag_OrderCode",
                                         "Param_Diag_SerialNo", "Param_Refresh_HW_Config",
                                         "Param_AI_RefJunc_Offset_1"};
  const auto right_code = Writable({{"Param_WHG", 0}, {"Param_SERVICECODE", 8261}});
  const auto wrong_code = Writable({{"Param_WHG", 0}, {"Param_SERVICECODE", 8262}});
  EXPECT_EQ(Minus(right_code, open), service);
  EXPECT_EQ(wrong_code, open);
  // Overfill protection locks the service parameters even with the right code;
  // a WHG of 2 write-locks but leaves them to the code.
  EXPECT_TRUE(Minus(Writable({{"Param_WHG", 1}, {"Param_SERVICECODE", 8261}}), whg1).empty());
  EXPECT_EQ(Minus(Writable({{"Param_WHG", 2}, {"Param_SERVICECODE", 8261}}), whg2), service);
}

}  // namespace
