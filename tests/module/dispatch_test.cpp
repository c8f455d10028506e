// Routing of every IDDDataModel operation by exact item name.
#include <gtest/gtest.h>

#include "catalog/registry.h"
#include "tests/support/fixture.h"

namespace {

using host::ItemKind;
using testing_support::LoadHost;
using testing_support::SameJson;

// A variable object the host already filled, to see whether a call touched it.
std::shared_ptr<host::Variable> PrefilledVariable() {
  // Label, validity and handling get values a fresh variable lacks, so any write by a compute call
  // shows as a change between snapshots.
  auto v = std::make_shared<host::Variable>();
  v->SetLabel("kept");
  v->SetValidity(hostmodel::kFalse);
  v->SetHandling(1, hostmodel::kTrue);
  return v;
}

// The same variable is passed as both arguments under a fixed name, so two snapshots are equal
// exactly when the fields DescribeVariable reports are equal.
host::Json Snapshot(const host::Variable& v) { return host::DescribeVariable("x", v, v); }

// For each near-miss name, every compute operation must leave its object as it came. The variable
// keeps its prefilled fields, the other kinds keep their fields unset, and validity answers
// kFalse. The host's error log stays empty throughout.
TEST(Dispatch, NamesAreComparedExactlyForEveryKind) {
  auto h = LoadHost();
  // Other case, blanks, prefixes and the empty name match no entry.
  const std::vector<std::string> not_names = {"param_ai_unit_0", "PARAM_AI_UNIT_0",
                                              "Param_AI_Unit_0 ",  " Param_AI_Unit_0",
                                              "Param_AI_Unit_",    "",
                                              "root_menu_Online",  "READ_INDEX_PARAMETER",
                                              "variable_array_VAL", "linearisationMenus"};
  for (const auto& name : not_names) {
    auto v = PrefilledVariable();
    const auto before = Snapshot(*v);
    hostmodel::Ptr<hostmodel::DDVariable> obj = v;
    auto returned = h->dd().ComputeVarAttrs(*h, *h, name, obj);
    // Even with no matching entry, ComputeVarAttrs hands back the very object it was given.
    EXPECT_EQ(returned.get(), v.get());
    EXPECT_TRUE(SameJson(before, Snapshot(*v))) << name;
    EXPECT_EQ(h->dd().ComputeVarValidity(*h, *h, name, obj), hostmodel::kFalse) << name;
    EXPECT_TRUE(SameJson(before, Snapshot(*v))) << name;

    auto menu = std::make_shared<host::Menu>();
    hostmodel::Ptr<hostmodel::DDMenu> m = menu;
    h->dd().ComputeMenuAttrs(*h, *h, name, m);
    EXPECT_FALSE(menu->label || menu->items) << name;

    auto cmd = std::make_shared<host::Command>();
    hostmodel::Ptr<hostmodel::DDCommand> c = cmd;
    h->dd().ComputeCmdAttrs(*h, *h, name, c);
    EXPECT_FALSE(cmd->number || cmd->response_codes) << name;

    auto method = std::make_shared<host::Method>();
    method->validity = hostmodel::kFalse;
    hostmodel::Ptr<hostmodel::DDMethod> me = method;
    h->dd().ComputeMethodAttrs(*h, *h, name, me);
    EXPECT_FALSE(method->label || method->klass->touched) << name;
    EXPECT_EQ(h->dd().ComputeMethodValidity(*h, *h, name, me), hostmodel::kFalse);

    auto array = std::make_shared<host::Array>();
    hostmodel::Ptr<hostmodel::DDArray> a = array;
    h->dd().ComputeArrayAttrs(*h, *h, name, a);
    EXPECT_FALSE(array->elements) << name;

    auto coll = std::make_shared<host::Collection>();
    hostmodel::Ptr<hostmodel::DDCollection> co = coll;
    h->dd().ComputeCollectionAttrs(*h, *h, name, co);
    EXPECT_FALSE(coll->label || coll->members) << name;

    // The body dispatch reaches no host operation for an unknown name (this
    // host has no method runtime: asking it for a context would throw).
    hostmodel::VBool in_abort = 5;
    EXPECT_NO_THROW(h->dd().ExecuteMethodBody(*h, *h, name, me, in_abort));
    // The flag starts at 5, which the call has no reason to write, so an unchanged 5 shows the
    // body dispatch never assigned the abort flag.
    EXPECT_EQ(in_abort, 5);
  }
  // Unknown names are not reported as errors either.
  EXPECT_TRUE(h->errors().texts.empty());
}

// For every catalog variable name, ComputeVarType must fill a fresh object exactly as
// ComputeVarAttrs fills another, and must return the object it was passed.
TEST(Dispatch, ComputeVarTypeLeavesTheObjectAsComputeVarAttrsDoes) {
  auto h = LoadHost();
  for (auto name : quendal::catalog::kVariableNames) {
    const std::string n(name);
    auto a = std::make_shared<host::Variable>();
    auto b = std::make_shared<host::Variable>();
    hostmodel::Ptr<hostmodel::DDVariable> pa = a, pb = b;
    h->dd().ComputeVarAttrs(*h, *h, n, pa);
    auto returned = h->dd().ComputeVarType(*h, *h, n, pb);
    EXPECT_EQ(returned.get(), b.get());
    EXPECT_TRUE(SameJson(Snapshot(*a), Snapshot(*b))) << n;
  }
}

TEST(Dispatch, SpecifierAndEditDisplayOperationsReturnTheObjectUntouched) {
  auto h = LoadHost();
  // A variable name, a menu name and an unknown name: the results must be the same whatever kind
  // of item the name belongs to.
  for (std::string name : {"Param_AI_Unit_0", "root_menu_online", "nothing"}) {
    auto v = PrefilledVariable();
    const auto before = Snapshot(*v);
    // All four calls take the item through one DDItem pointer, and the check after them confirms
    // that none of them replaced it.
    hostmodel::Ptr<hostmodel::DDItem> item = v->AsItem();
    auto* raw = item.get();
    EXPECT_EQ(h->dd().ComputeEditDisplayAttrs(*h, *h, name, item).get(), raw);
    EXPECT_EQ(h->dd().ComputeUnitSpecifier(*h, *h, name, item).get(), raw);
    EXPECT_EQ(h->dd().ComputeRefreshSpecifier(*h, *h, name, item).get(), raw);
    EXPECT_EQ(h->dd().ComputeWriteAsOneSpecifier(*h, *h, name, item).get(), raw);
    EXPECT_EQ(item.get(), raw);
    EXPECT_TRUE(SameJson(before, Snapshot(*v)));
  }
}

TEST(Dispatch, GetCompilerAttrsHandsOutANewEmptyCollectionEachTime) {
  auto h = LoadHost();
  // Two calls must yield two distinct objects, each with zero entries, so filling one leaves the
  // next one empty.
  auto a = h->dd().GetCompilerAttrs();
  auto b = h->dd().GetCompilerAttrs();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->Count(), 0);
  EXPECT_EQ(b->Count(), 0);
}

TEST(Dispatch, NameIndexAgreesWithAScanInTableOrder) {
  using namespace quendal::catalog;
  // For each name table, Find must return a name's own position. A variant of the name must give
  // whatever a linear scan finds, or -1 when the scan finds nothing. When names repeat, the scan
  // keeps the last match.
  auto check = [](const auto& index, const auto& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(index.Find(names[i]), static_cast<int>(i)) << names[i];
      std::string other(names[i]);
      // The last character is swapped: 'x' becomes 'y', and anything else becomes 'x'. For
      // example, "Param_AI_Unit_0" becomes "Param_AI_Unit_x".
      other.back() = other.back() == 'x' ? 'y' : 'x';
      int scan = -1;
      for (std::size_t k = 0; k < names.size(); ++k) {
        if (names[k] == other) scan = static_cast<int>(k);
      }
      EXPECT_EQ(index.Find(other), scan) << other;
    }
  };
  // One index per item kind, each checked against the name table of the same kind.
  check(kVariables, kVariableNames);
  check(kCommands, kCommandNames);
  check(kMenus, kMenuNames);
  check(kMethods, kMethodNames);
  check(kArrays, kArrayNames);
  check(kCollections, kCollectionNames);
}

}  // namespace
