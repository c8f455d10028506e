// The two menu trees: what is reachable, how the hardware options open and
// close submenus, and the entries that differ between variants.
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "catalog/names.h"
#include "tests/menus/support.h"

namespace {

using menus_test::Apply;
using menus_test::Entries;
using menus_test::Holds;
using menus_test::Sets;
using testing_support::LoadHost;

using V = host::Variant;
// Wraps an int as the 64-bit integer Variant used for every setting here.
constexpr auto I = [](int v) { return V(std::int64_t{v}); };

// Names of the menus visited and of the variables their entries point to.
struct Reach {
  std::set<std::string> menus, variables;
};

// Depth-first walk with an explicit stack. Each menu is computed with the host's current values,
// so what is reachable depends on the settings applied beforehand. Entries of kinds other than
// menu and variable are ignored.
Reach Reachable(host::Host& h, const std::string& root) {
  Reach r;
  std::vector<std::string> todo = {root};
  while (!todo.empty()) {
    const std::string menu = todo.back();
    todo.pop_back();
    // insert reports false for a menu already visited. Skipping it computes each menu only once
    // and ends the walk on cycles or shared submenus.
    if (!r.menus.insert(menu).second) continue;
    auto computed = h.ComputeMenu(menu);
    // The reference form of dynamic_cast throws std::bad_cast when items is no list, failing the
    // test where Entries would return an empty list instead.
    for (const auto& p : dynamic_cast<host::MenuItemList&>(*computed->items).paths) {
      // Only the first reference of each path is followed.
      const auto& ref = static_cast<host::RefPath&>(*p).refs.at(0);
      if (ref->Kind() == hostmodel::ItemKind::Menu) todo.push_back(ref->Name());
      if (ref->Kind() == hostmodel::ItemKind::Variable) r.variables.insert(ref->Name());
    }
  }
  return r;
}

// Menu membership is checked one way only: no online menu may appear offline. Together with the
// two counts, this makes the trees disjoint.
TEST(MenuTrees, ThirtyThreeMenusOnlineAndTwentyNineOfflineNoneShared) {
  auto h = LoadHost();
  // Every conditional entry of the trees present (the units too).
  Apply(*h, {{"Param_HW_Options", I(5)}, {"Param_Calc_Type_0", I(4)}, {"Param_Calc_Type_1", I(5)}});
  const Reach online = Reachable(*h, "root_menu_online");
  const Reach offline = Reachable(*h, "root_menu_offline");
  EXPECT_EQ(online.menus.size(), 33u);
  EXPECT_EQ(offline.menus.size(), 29u);
  for (const auto& m : online.menus) EXPECT_FALSE(offline.menus.count(m)) << m;

  // 165 variables online, 37 of them online only; one offline of its own.
  EXPECT_EQ(online.variables.size(), 165u);
  std::size_t online_only = 0;
  // A bool adds as 0 or 1, counting the online variables absent offline.
  for (const auto& v : online.variables) online_only += offline.variables.count(v) == 0;
  EXPECT_EQ(online_only, 37u);
  std::set<std::string> offline_only;
  for (const auto& v : offline.variables) {
    if (!online.variables.count(v)) offline_only.insert(v);
  }
  EXPECT_EQ(offline_only, std::set<std::string>{"Param_FC_HW_Options2"});
}

// For each options value and both modes, the menu must be its own first ten entries followed by
// one submenu per listed topic, in that order. So only the submenu tail is really compared. The
// list for 5 is the union of the lists for 1 and 4.
TEST(MenuTrees, HardwareOptionsOpenTheSecondChannelAndRelayMenus) {
  const std::vector<std::string> nine = {"41_0", "41_1", "43_0", "43_1", "45_0",
                                         "45_1", "47_0", "47_1", "410"};
  const std::map<int, std::vector<std::string>> cases = {
      {0, {"41_0", "43_0", "45_0", "410"}},
      {1, {"41_0", "41_1", "43_0", "43_1", "45_0", "45_1", "410"}},
      {4, {"41_0", "43_0", "45_0", "47_0", "47_1", "410"}},
      {5, nine},
  };
  for (const auto& [options, topics] : cases) {
    // Each literal builds a string, giving names such as Menu_40_On and Menu_41_1_Off.
    for (const std::string mode : {"On", "Off"}) {
      auto h = LoadHost();
      Apply(*h, {{"Param_HW_Options", I(options)}, {"Param_Application", I(1)}});
      const auto entries = Entries(*h, "Menu_40_" + mode);
      // Guards the begin() + 10 below against a list shorter than ten.
      ASSERT_GE(entries.size(), 10u);
      std::vector<std::string> expected(entries.begin(), entries.begin() + 10);  // the variables
      for (const auto& t : topics) expected.push_back("Menu_" + t + "_" + mode);
      EXPECT_EQ(entries, expected) << "Param_HW_Options = " << options << ", Menu_40_" << mode;
    }
  }
}

// One host serves both halves. The second Apply replaces options 4 with 1, so the _1 groups of 43
// and 45 appear instead of the 47 groups.
TEST(MenuTrees, ExpertGroupsFollowTheHardwareOptionsToo) {
  auto h = LoadHost();
  Apply(*h, {{"Param_HW_Options", I(4)}});
  EXPECT_EQ(Entries(*h, "Menu_63_Off_Exp"),
            (std::vector<std::string>{"Menu_45_0_Off_Exp", "Menu_47_0_Off_Exp", "Menu_47_1_Off_Exp"}));
  EXPECT_EQ(Entries(*h, "Menu_62_On_Exp"), std::vector<std::string>{"Menu_41_0_On_Exp"});
  Apply(*h, {{"Param_HW_Options", I(1)}});
  EXPECT_EQ(Entries(*h, "Menu_64_On_Exp"),
            (std::vector<std::string>{"Menu_43_0_On_Exp", "Menu_43_1_On_Exp"}));
  EXPECT_EQ(Entries(*h, "Menu_63_On_Exp"),
            (std::vector<std::string>{"Menu_45_0_On_Exp", "Menu_45_1_On_Exp"}));
}

// Among the type pairs tried, only 2 with 6 (application 0) puts the unit into Menu_43_0_Off,
// between the factor and the offset. The online and expert variants leave it out under the same
// settings.
TEST(MenuTrees, SecondHeightUnitStandsInTwoOfflineMenusAtOnce) {
  auto h = LoadHost();
  Apply(*h, {{"Param_Application", I(0)}, {"Param_Calc_Type_1", I(6)}, {"Param_Calc_Type_0", I(2)}});
  EXPECT_TRUE(Holds(Entries(*h, "Menu_40_Off"), "Param_HeightUnit_01"));
  const auto off = Entries(*h, "Menu_43_0_Off");
  EXPECT_TRUE(Holds(off, "Param_HeightUnit_01"));
  // Between the (absent) volume unit and the offset.
  EXPECT_EQ(off, (std::vector<std::string>{"Param_Calc_Type_0", "Param_Calc_Tag_0", "Param_Calc_Unit_0",
                                           "Param_Calc_LowerBar_0", "Param_Calc_UpperBar_0",
                                           "Param_Calc_Faktor_0", "Param_HeightUnit_01",
                                           "Param_Calc_Offset_0", "Param_Calc_LinCount_0"}));
  for (const char* menu : {"Menu_43_0_On", "Menu_43_0_On_Exp", "Menu_43_0_Off_Exp"}) {
    EXPECT_FALSE(Holds(Entries(*h, menu), "Param_HeightUnit_01")) << menu;
  }
  // Any other pair of types leaves it out.
  for (auto [first, second] : {std::pair{4, 6}, {2, 5}, {3, 6}}) {
    // The host keeps application 0 from above; only the two types change.
    Apply(*h, {{"Param_Calc_Type_0", I(first)}, {"Param_Calc_Type_1", I(second)}});
    EXPECT_FALSE(Holds(Entries(*h, "Menu_43_0_Off"), "Param_HeightUnit_01")) << first << "/" << second;
  }
}

// With type 5 for the second value, the offline menu lists the height and volume units at
// positions 2 and 3, and the online menu at 6 and 7. Switching to type 4 drops the unit from the
// offline menu.
TEST(MenuTrees, SecondValueUnitsStandElsewhereInItsOfflineMenu) {
  auto h = LoadHost();
  Apply(*h, {{"Param_Calc_Type_1", I(5)}});
  const auto off = Entries(*h, "Menu_43_1_Off");
  const auto on = Entries(*h, "Menu_43_1_On");
  EXPECT_EQ(off[2], "Param_HeightUnit_01");
  EXPECT_EQ(off[3], "Param_VolumeUnit_01");
  EXPECT_EQ(on[6], "Param_HeightUnit_01");
  EXPECT_EQ(on[7], "Param_VolumeUnit_01");
  // The expert offline variant keeps the common order.
  const auto off_exp = Entries(*h, "Menu_43_1_Off_Exp");
  EXPECT_EQ(off_exp[6], "Param_HeightUnit_01");
  Apply(*h, {{"Param_Calc_Type_1", I(4)}});
  EXPECT_FALSE(Holds(Entries(*h, "Menu_43_1_Off"), "Param_HeightUnit_01"));
}

// Menu_41_0_On_Exp keeps 23 entries for every signal type tried, including the negative -3.
TEST(MenuTrees, ChannelSettingsAreListedWhateverTheSignalType) {
  for (int type : {0, 1, 4, -3}) {
    auto h = LoadHost();
    Apply(*h, {{"Param_AI_SignalType_0", I(type)}});
    EXPECT_EQ(Entries(*h, "Menu_41_0_On_Exp").size(), 23u) << type;
  }
}

// With default values, the offline expert system menu offers the service code but no reset. The
// online one offers Param_Reset but not Param_Store_Reset.
TEST(MenuTrees, SystemMenusOfferTheResetsOnlineAndTheServiceCodeToExperts) {
  auto h = LoadHost();
  const auto off_exp = Entries(*h, "Menu_410_Off_Exp");
  EXPECT_TRUE(Holds(off_exp, "Param_SERVICECODE"));
  EXPECT_FALSE(Holds(off_exp, "Param_Reset"));
  EXPECT_FALSE(Holds(off_exp, "Param_Store_Reset"));
  const auto on = Entries(*h, "Menu_410_On");
  EXPECT_TRUE(Holds(on, "Param_Reset"));
  EXPECT_FALSE(Holds(on, "Param_Store_Reset"));
}

// Every catalog menu is computed with all conditional entries present. Each entry must carry
// exactly one reference, and exactly one entry, Param_FC_HW_Options in Menu_40_On, may carry
// flags: flag 1 set to kTrue.
TEST(MenuTrees, OnlyTheOnlineHardwareOptionsEntryCarriesAFlag) {
  auto h = LoadHost();
  Apply(*h, {{"Param_HW_Options", I(5)}, {"Param_Calc_Type_0", I(4)}, {"Param_Calc_Type_1", I(6)}});
  std::vector<std::string> flagged;
  for (auto name : quendal::catalog::kMenuNames) {
    auto menu = h->ComputeMenu(std::string(name));
    for (const auto& p : dynamic_cast<host::MenuItemList&>(*menu->items).paths) {
      const auto& path = static_cast<host::RefPath&>(*p);
      EXPECT_EQ(path.refs.size(), 1u) << name;
      if (path.flags.empty()) continue;
      flagged.push_back(std::string(name) + "/" + path.refs[0]->Name());
      // The flag map is copied into a vector so its whole content compares in one check.
      EXPECT_EQ(std::vector<host::FlagMap::Entry>(path.flags.begin(), path.flags.end()),
                (std::vector<host::FlagMap::Entry>{{1, hostmodel::kTrue}}));
    }
  }
  EXPECT_EQ(flagged, std::vector<std::string>{"Menu_40_On/Param_FC_HW_Options"});
}

}  // namespace
