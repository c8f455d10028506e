// The parameter-index map, the linearisation arrays and the collections.
#include <set>
#include <string>

#include "variables/index_map.h"
#include "catalog/names.h"
#include "tests/support/fixture.h"

namespace {

using testing_support::Json;
using testing_support::LoadHost;
using testing_support::ReadGolden;
using testing_support::SameJson;

TEST(Arrays, ArraysAndCollectionsAsDescribed) {
  auto h = LoadHost();
  Json expected = ReadGolden("tests/golden/catalog/arrays_and_collections.json");
  std::vector<std::string> names;
  for (const auto& item : expected["items"]) names.push_back(item["name"].get<std::string>());
  EXPECT_TRUE(SameJson(expected, testing_support::DescribeWith(*h, {}, names)));
}

// What the host finds under an index through Kernel.GetArrayElement.
std::string ElementName(host::Host& h, const host::Variant& index) {
  auto ref = h.factory().NewItemRef();
  ref->Set("variable_array_val", hostmodel::ItemKind::Array);
  auto item = h.GetArrayElement(h.GetArray(ref), index);
  return item ? item->Ref()->Name() : std::string();
}

TEST(Arrays, EveryIndexResolvesToItsOneVariable) {
  auto h = LoadHost();
  std::set<std::string> seen;
  for (const auto& p : quendal::variables::kParameterIndexes) {
    const std::string name = ElementName(*h, host::Variant(std::int64_t{p.index}));
    EXPECT_EQ(name, p.variable) << p.index;
    EXPECT_TRUE(h->FindVariable(name)) << name;
    EXPECT_TRUE(seen.insert(name).second) << name;
  }
  EXPECT_EQ(seen.size(), 313u);
}

TEST(Arrays, NonIndexesResolveToNothing) {
  auto h = LoadHost();
  for (std::int64_t index : {0x0000, 0x0181, 0x2012, 0x017F, 0x75C1, 0xFFFF, -1}) {
    EXPECT_EQ(ElementName(*h, host::Variant(index)), "") << index;
  }
  // An index beyond 32 bits does not wrap onto a parameter.
  EXPECT_EQ(ElementName(*h, host::Variant(std::int64_t{0x100000180})), "");
  EXPECT_EQ(ElementName(*h, host::Variant()), "");
  // Indexes as the host may hold them: other widths, a number given as text.
  EXPECT_EQ(ElementName(*h, host::Variant(std::int16_t{0x2090})), "Param_AI_Unit_0");
  EXPECT_EQ(ElementName(*h, host::Variant(std::int32_t{15873})), "Param_Calc_LinY_25_1");
  EXPECT_EQ(ElementName(*h, host::Variant("384")), "Param_Diag_FWVersion");
}

// Each computation installs a new list, so computing twice leaves one
// complete list; the same holds for a collection and its label.
TEST(Arrays, RecomputingInstallsANewList) {
  auto h = LoadHost();
  auto array = h->ComputeArray("variable_array_val");
  hostmodel::Ptr<hostmodel::DDArray> obj = array;
  h->dd().ComputeArrayAttrs(*h, *h, "variable_array_val", obj);
  EXPECT_EQ(static_cast<host::ArrayElementList*>(array->elements.get())->items.size(), 313u);

  auto collection = h->ComputeCollection("LinearisationVariables_01_00");
  hostmodel::Ptr<hostmodel::DDCollection> cobj = collection;
  h->dd().ComputeCollectionAttrs(*h, *h, "LinearisationVariables_01_00", cobj);
  EXPECT_EQ(static_cast<host::CollectionMemberList*>(collection->members.get())->items.size(), 33u);
  EXPECT_EQ(collection->label, "Lin Table 2");
}

// Every member refers to a registered item of the kind it names.
TEST(Arrays, CollectionMembersAreRegistered) {
  auto h = LoadHost();
  const std::vector<std::string> names(quendal::catalog::kCollectionNames.begin(),
                                       quendal::catalog::kCollectionNames.end());
  Json doc = testing_support::DescribeWith(*h, {}, names);
  int collections = 0;
  for (const auto& item : doc["items"]) {
    ++collections;
    for (const auto& m : item["members"]) {
      auto kind = static_cast<hostmodel::ItemKind>(m["ref_kind"].get<int>());
      EXPECT_TRUE(h->registry().Find(m["ref"].get<std::string>(), kind))
          << item["name"] << " " << m["name"];
    }
  }
  EXPECT_EQ(collections, 17);
}

}  // namespace
