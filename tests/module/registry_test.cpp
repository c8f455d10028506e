// Registration of the 623 items and the behaviour of the Init operations.
#include <set>

#include <gtest/gtest.h>

#include "catalog/names.h"
#include "tests/support/fixture.h"

namespace {

using host::ItemKind;
using testing_support::LoadHost;

// Filters the registry by the kind of each item's reference while keeping registration order, so
// the result can be compared with a catalog name table as a whole.
std::vector<std::string> NamesOfKind(host::Host& h, ItemKind kind) {
  std::vector<std::string> out;
  for (const auto& item : h.registry().items) {
    if (item->Ref()->Kind() == kind) out.push_back(item->name());
  }
  return out;
}

// Copies a catalog name table of any size into strings for comparison with NamesOfKind.
template <std::size_t N>
std::vector<std::string> Expected(const std::array<std::string_view, N>& names) {
  return {names.begin(), names.end()};
}

// LoadHost has run all six Init operations. Each kind's names must match its catalog table in
// order, and the counts 405 + 4 + 73 + 119 + 5 + 17 add up to 623.
TEST(Registry, AllSixInitOperationsRegister623ItemsByKindInOrder) {
  auto h = LoadHost();
  EXPECT_EQ(h->registry().items.size(), 623u);
  EXPECT_EQ(NamesOfKind(*h, ItemKind::Variable), Expected(quendal::catalog::kVariableNames));
  EXPECT_EQ(NamesOfKind(*h, ItemKind::Command), Expected(quendal::catalog::kCommandNames));
  EXPECT_EQ(NamesOfKind(*h, ItemKind::Menu), Expected(quendal::catalog::kMenuNames));
  EXPECT_EQ(NamesOfKind(*h, ItemKind::Method), Expected(quendal::catalog::kMethodNames));
  EXPECT_EQ(NamesOfKind(*h, ItemKind::Array), Expected(quendal::catalog::kArrayNames));
  EXPECT_EQ(NamesOfKind(*h, ItemKind::Collection), Expected(quendal::catalog::kCollectionNames));

  // The counts are pinned apart from the name tables, so a table that changed length would still
  // be caught.
  const std::pair<ItemKind, std::size_t> counts[] = {
      {ItemKind::Variable, 405}, {ItemKind::Command, 4}, {ItemKind::Menu, 73},
      {ItemKind::Method, 119},   {ItemKind::Array, 5},   {ItemKind::Collection, 17}};
  for (auto [kind, count] : counts) {
    EXPECT_EQ(NamesOfKind(*h, kind).size(), count) << "kind " << static_cast<int>(kind);
  }
  std::set<std::string> all;
  for (const auto& item : h->registry().items) {
    // insert reports false for a name already in the set, so any repeated name fails here.
    EXPECT_TRUE(all.insert(item->name()).second) << item->name() << " registered twice";
  }
}

TEST(Registry, EveryItemIsAFreshObjectOfItsKindCarryingOnlyItsReference) {
  auto h = LoadHost();
  std::set<const void*> seen;
  for (const auto& item : h->registry().items) {
    // No two registry entries may share an object.
    EXPECT_TRUE(seen.insert(item.get()).second);
    switch (item->Ref()->Kind()) {
      case ItemKind::Variable: {
        auto v = std::dynamic_pointer_cast<host::Variable>(item);
        ASSERT_TRUE(v);
        // A variable arrives with label, validity, class and handling untouched; only its
        // reference is set.
        EXPECT_FALSE(v->label || v->validity || v->klass->touched || !v->handling.empty());
        break;
      }
      case ItemKind::Command: EXPECT_TRUE(item->AsCommand()); break;
      case ItemKind::Menu: EXPECT_TRUE(item->AsMenu()); break;
      case ItemKind::Method: EXPECT_TRUE(item->AsMethod()); break;
      case ItemKind::Array: EXPECT_TRUE(item->AsArray()); break;
      case ItemKind::Collection: EXPECT_TRUE(item->AsCollection()); break;
    }
  }
}

TEST(Registry, InitCommandsAppendsItsFourReferencesAfterWhatTheListHeld) {
  auto h = LoadHost();
  host::RefList list;
  auto existing = std::make_shared<host::ItemRef>();
  existing->Set("something_else", ItemKind::Command);
  list.Add(existing, 0, 0);
  host::RefList relations;
  // The list already holds one entry, so the four appended references land at positions 1 to 4,
  // and relations stays empty.
  h->dd().InitCommands(*h, list, relations);
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"something_else", "read_unique_identifier",
                                                    "read_tag_descriptor_date",
                                                    "read_index_parameter",
                                                    "write_index_parameter"}));
  EXPECT_EQ(relations.Count(), 0);
  // The command list and the registered command share one reference object.
  auto cmd = h->registry().Find("read_unique_identifier", ItemKind::Command);
  // Item(1) is the first appended reference. Pointer identity shows that the registry's command
  // and the list share it rather than holding copies.
  EXPECT_EQ(cmd->Ref().get(), list.Item(1).get());
}

// LoadHost has already called InitMenus once. A second call adds all 73 menus again, and Find no
// longer returns the first Menu_10_On object.
TEST(Registry, CallingInitMenusTwiceRegistersEveryMenuAgainAsNewObjects) {
  auto h = LoadHost();
  const auto before = h->registry().items.size();
  auto first = h->registry().Find("Menu_10_On", ItemKind::Menu);
  host::RefList commands, relations;
  h->dd().InitMenus(*h, commands, relations);
  // The registry only grows: the earlier menus stay, so each menu name is now registered twice.
  EXPECT_EQ(h->registry().items.size(), before + 73);
  auto second = h->registry().Find("Menu_10_On", ItemKind::Menu);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(commands.Count(), 0);
}

// Neither operation registers items or adds commands, and the relation placed beforehand is kept.
TEST(Registry, EditDisplaysAndRelationsRegisterNothing) {
  auto h = LoadHost();
  const auto before = h->registry().items.size();
  host::RefList commands, relations;
  auto r = std::make_shared<host::ItemRef>();
  r->Set("x", ItemKind::Variable);
  relations.Add(r, 0, 0);
  h->dd().InitEditDisplays(*h, commands, relations);
  h->dd().InitRelations(*h, commands, relations);
  EXPECT_EQ(h->registry().items.size(), before);
  EXPECT_EQ(commands.Count(), 0);
  EXPECT_EQ(relations.Count(), 1);
}

// Compares describe's JSON with a separately loaded host item by item. item_kind is the numeric
// ItemKind, and the kind string maps to it as variable 0, command 1, menu 2, method 4, array 8 and
// collection 9.
TEST(Registry, DescribeListsAllItemsWithKindsInRegistrationOrder) {
  auto r = testing_support::RunDdhost({"describe", "--json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto doc = nlohmann::json::parse(r.out);
  ASSERT_EQ(doc["items"].size(), 623u);
  const std::map<std::string, int> item_kind = {{"variable", 0}, {"command", 1}, {"menu", 2},
                                                {"method", 4},   {"array", 8},   {"collection", 9}};
  auto h = LoadHost();
  for (std::size_t i = 0; i < 623; ++i) {
    const auto& item = doc["items"][i];
    const auto& reg = h->registry().items[i];
    EXPECT_EQ(item["name"], reg->name());
    EXPECT_EQ(item["item_kind"], static_cast<int>(reg->Ref()->Kind()));
    // at throws on a kind string missing from the map, so an unexpected kind fails the test.
    EXPECT_EQ(item_kind.at(item["kind"].get<std::string>()), item["item_kind"].get<int>());
  }
}

}  // namespace
