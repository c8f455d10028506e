// The host calls of a menu computation, in order: label, a fresh list, then
// per entry a one-reference path appended to the menu's list, with each
// condition read from the host where its entries stand.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "catalog/names.h"
#include "tests/menus/support.h"

namespace {

using testing_support::LoadHost;
using Log = std::vector<std::string>;

// Logs each kernel call as a line ("read", "array", "element" or "method" with the reference name)
// and then hands it to the host, so the menu computation still gets the host's real answers.
class RecordingKernel final : public hostmodel::Kernel {
 public:
  RecordingKernel(host::Host& h, Log& log) : h_(h), log_(log) {}
  hostmodel::Ptr<hostmodel::DDVariable> GetVariable(hostmodel::Ptr<hostmodel::DDItemRef> ref) override {
    log_.push_back("read " + ref->Name());
    return h_.GetVariable(ref);
  }
  hostmodel::Ptr<hostmodel::DDArray> GetArray(hostmodel::Ptr<hostmodel::DDItemRef> ref) override {
    log_.push_back("array " + ref->Name());
    return h_.GetArray(ref);
  }
  hostmodel::Ptr<hostmodel::DDItem> GetArrayElement(hostmodel::Ptr<hostmodel::DDArray> a,
                                                    const hostmodel::Variant& i) override {
    log_.push_back("element");
    return h_.GetArrayElement(a, i);
  }
  hostmodel::Ptr<hostmodel::DDMethod> GetMethod(hostmodel::Ptr<hostmodel::DDItemRef> ref) override {
    log_.push_back("method " + ref->Name());
    return h_.GetMethod(ref);
  }

 private:
  host::Host& h_;
  Log& log_;
};

// Wraps a menu's item list: each Add is logged as "add", the first reference's name,
// "before,after" and any flags, and is then forwarded to the wrapped list.
class RecordingList final : public hostmodel::DDMenuItemList {
 public:
  RecordingList(hostmodel::Ptr<hostmodel::DDMenuItemList> list, Log& log) : list_(std::move(list)), log_(log) {}
  void Add(hostmodel::Ptr<hostmodel::DDRefPath> path, std::int32_t before, std::int32_t after) override {
    // The cast requires every path given to Add to be a host::RefPath, and refs.at(0) throws if a
    // path holds no reference.
    const auto& p = static_cast<host::RefPath&>(*path);
    std::string line = "add " + p.refs.at(0)->Name() + " " + std::to_string(before) + "," + std::to_string(after);
    for (const auto& [index, flag] : p.flags) line += " flag" + std::to_string(index) + "=" + std::to_string(flag);
    log_.push_back(line);
    list_->Add(path, before, after);
  }

 private:
  hostmodel::Ptr<hostmodel::DDMenuItemList> list_;
  Log& log_;
};

// Logs SetRef, SetLabel and SetItems; Items wraps the stored list in a new RecordingList on each
// call, so every Add reaches both the log and the list.
class RecordingMenu final : public hostmodel::DDMenu {
 public:
  explicit RecordingMenu(Log& log) : log_(log) {}
  void SetRef(hostmodel::Ptr<hostmodel::DDItemRef>) override { log_.push_back("ref"); }
  hostmodel::Ptr<hostmodel::DDItem> AsItem() override { return nullptr; }
  void SetLabel(const std::string& text) override { log_.push_back("label " + text); }
  void SetItems(hostmodel::Ptr<hostmodel::DDMenuItemList> items) override {
    log_.push_back("items");
    items_ = std::move(items);
  }
  hostmodel::Ptr<hostmodel::DDMenuItemList> Items() override {
    return std::make_shared<RecordingList>(items_, log_);
  }
  hostmodel::Ptr<hostmodel::DDMenuItemList> items_;

 private:
  Log& log_;
};

// Runs one menu computation with the recording kernel and a recording menu and returns the log;
// the computation must hand back the very menu object it was given.
Log Record(host::Host& h, const std::string& menu) {
  Log log;
  RecordingKernel kernel(h, log);
  auto obj = std::make_shared<RecordingMenu>(log);
  hostmodel::Ptr<hostmodel::DDMenu> m = obj;
  auto returned = h.dd().ComputeMenuAttrs(kernel, h, menu, m);
  EXPECT_EQ(returned.get(), obj.get()) << menu;
  return log;
}

TEST(MenuHostCalls, ConditionsAreReadWhereTheirEntriesStand) {
  auto h = LoadHost();
  // With Param_HW_Options at 4 both relay menus are listed, matching the relay submenus that
  // `ddhost menu` shows for the same value.
  menus_test::Apply(*h, {{"Param_HW_Options", hostmodel::Variant(std::int64_t{4})}});
  // Each "read" comes right before the entry whose condition it decides, not all at the start;
  // Menu_47_0_On follows two reads, Menu_41_0_On none.
  const Log expected = {
      "label Setup|de|Setup",
      "items",
      "add Param_FC_HW_Options 0,0 flag1=-1",
      "add Param_Application 0,0",
      "add Param_AI_LowerRange_AI1 0,0",
      "add Param_AI_UpperRange_AI1 0,0",
      "add Param_AI_LowerRange_AI2 0,0",
      "add Param_AI_UpperRange_AI2 0,0",
      "add Param_Math1_Calc_Faktor 0,0",
      "read Param_Application",
      "add Param_HeightUnit_01 0,0",
      "add Param_VolumeUnit_01 0,0",
      "add Param_Math2_Calc_Unit 0,0",
      "add Param_Math2_Calc_LowerBar 0,0",
      "add Param_Math2_Calc_UpperBar 0,0",
      "add Menu_41_0_On 0,0",
      "read Param_HW_Options",
      "add Menu_43_0_On 0,0",
      "read Param_HW_Options",
      "add Menu_45_0_On 0,0",
      "read Param_HW_Options",
      "read Param_HW_Options",
      "add Menu_47_0_On 0,0",
      "read Param_HW_Options",
      "add Menu_47_1_On 0,0",
      "add Menu_410_On 0,0",
  };
  EXPECT_EQ(Record(*h, "Menu_40_On"), expected);
}

TEST(MenuHostCalls, TheDownloadReadsEachChannelSelectorBeforeItsGroup) {
  auto h = LoadHost();
  // Setting Param_AO_Source_1 to 2 makes the second output group list Param_AO_SignalType_1, right
  // after its selector is read.
  menus_test::Apply(*h, {{"Param_AO_Source_1", hostmodel::Variant(std::int64_t{2})}});
  Log reads_and_groups;
  for (const auto& line : Record(*h, "download_variables")) {
    // rfind(prefix, 0) == 0 is a prefix test; only the reads and the two marker entries are kept.
    if (line.rfind("read ", 0) == 0 || line.rfind("add Param_AO_SignalType_1", 0) == 0 ||
        line.rfind("add Param_System_AccessCode", 0) == 0) {
      reads_and_groups.push_back(line);
    }
  }
  // Selectors are read per channel, 0 then 1, before their group; Param_Calc_Type_0 and _1 are
  // read a second time after Param_System_AccessCode.
  const Log expected = {
      "read Param_AI_SignalType_0", "read Param_AI_SignalType_1",
      "read Param_Calc_Type_0",     "read Param_Calc_Type_1",
      "read Param_AO_Source_0",     "read Param_AO_Source_1",
      "add Param_AO_SignalType_1 0,0",
      "read Param_Relay_Source_0",  "read Param_Relay_Source_1",
      "add Param_System_AccessCode 0,0",
      "read Param_Calc_Type_0",     "read Param_Calc_Type_1",
  };
  EXPECT_EQ(reads_and_groups, expected);
}

TEST(MenuHostCalls, MenusWithoutConditionsDoNotAskTheKernel) {
  auto h = LoadHost();
  const std::set<std::string> conditional = {
      "download_variables", "upload_variables", "Menu_40_On",      "Menu_40_Off",
      "Menu_43_0_On",       "Menu_43_1_On",     "Menu_43_0_Off",   "Menu_43_1_Off",
      "Menu_43_0_On_Exp",   "Menu_43_1_On_Exp", "Menu_43_0_Off_Exp", "Menu_43_1_Off_Exp",
      "Menu_62_On_Exp",     "Menu_63_On_Exp",   "Menu_64_On_Exp",  "Menu_62_Off_Exp",
      "Menu_63_Off_Exp",    "Menu_64_Off_Exp"};
  for (auto name : quendal::catalog::kMenuNames) {
    const Log log = Record(*h, std::string(name));
    // Every menu starts with its label and then a fresh list, before any entry is added.
    ASSERT_GE(log.size(), 2u) << name;
    EXPECT_EQ(log[0].rfind("label ", 0), 0u) << name;
    EXPECT_EQ(log[1], "items") << name;
    bool asked = false;
    for (const auto& line : log) asked = asked || line.rfind("read ", 0) == 0;
    // No menu computation asks the kernel for arrays, array elements or methods.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) {
                return l.rfind("array", 0) == 0 || l.rfind("element", 0) == 0 || l.rfind("method", 0) == 0;
              }),
              0)
        << name;
    // Reads must happen exactly for the menus in the set above; any other menu that reads, or a
    // listed one that doesn't, fails.
    EXPECT_EQ(asked, conditional.count(std::string(name)) == 1) << name;
  }
}

TEST(MenuHostCalls, EveryComputationReplacesTheListAndSetsTheLabelAgain) {
  auto h = LoadHost();
  auto menu = std::make_shared<host::Menu>();
  hostmodel::Ptr<hostmodel::DDMenu> obj = menu;
  // The host serves as both kernel and second argument, and its own Menu object keeps the list and
  // label.
  h->dd().ComputeMenuAttrs(*h, *h, "Menu_62_On_Exp", obj);
  auto first = menu->items;
  ASSERT_TRUE(first);
  menu->label = "changed by the host";
  // Param_HW_Options at 1 makes the same menu hold two paths where the first computation gave one.
  menus_test::Apply(*h, {{"Param_HW_Options", hostmodel::Variant(std::int64_t{1})}});
  h->dd().ComputeMenuAttrs(*h, *h, "Menu_62_On_Exp", obj);
  // The second computation installs a new list rather than adding to the first, which keeps its
  // single path, and it sets the label changed in between again.
  EXPECT_NE(menu->items, first);
  EXPECT_EQ(static_cast<host::MenuItemList&>(*first).paths.size(), 1u);
  EXPECT_EQ(static_cast<host::MenuItemList&>(*menu->items).paths.size(), 2u);
  EXPECT_EQ(menu->label, "Input|de|Eingang");
}

}  // namespace
