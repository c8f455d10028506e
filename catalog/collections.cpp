// The collections through which the host's linearisation-table support
// finds the menus, arrays, methods and variables of the two tables. Each
// computation installs a new member list.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "catalog/texts.h"
#include "catalog/names.h"
#include "catalog/compute.h"

namespace quendal::catalog {
namespace {

using hostmodel::ItemKind;

// `name` is the member's name inside its collection, `target` the item the member refers to, and
// `kind` that item's kind, which is set on the member's reference.
struct Member {
  std::string_view name;
  std::string_view target;
  ItemKind kind;
};

// The top of the menu chain: LinearisationMenus leads to one collection per table, and each of
// those leads to that table's LinMenu.
constexpr Member kMenuMembers[] = {{"DDLin_00", "LinearisationMenus_00", ItemKind::Collection},
                             {"DDLin_01", "LinearisationMenus_01", ItemKind::Collection}};
// Both per-table menu collections use the member name DDLin_00, so the same member name resolves
// to a different menu depending on the table.
constexpr Member kMenus00[] = {{"DDLin_00", "LinMenu_00_00", ItemKind::Menu}};
constexpr Member kMenus01[] = {{"DDLin_00", "LinMenu_01_00", ItemKind::Menu}};
// The top of the table chain; each member points to one table's collection of X and Y arrays.
constexpr Member kTables[] = {{"DDLin_00", "LinearisationArray_00", ItemKind::Collection},
                              {"DDLin_01", "LinearisationArray_01", ItemKind::Collection}};
constexpr Member kArray00[] = {{"DDLin_XValArr_00", "XValue_00_00", ItemKind::Array},
                               {"DDLin_YValArr_00", "YValue_00_00", ItemKind::Array}};
// The second table's arrays under the first table's member names.
constexpr Member kArray01[] = {{"DDLin_XValArr_00", "XValue_01_00", ItemKind::Array},
                               {"DDLin_YValArr_00", "YValue_01_00", ItemKind::Array}};
// The method chain runs through three levels: LinearisationMethods, then _00 or _01, then _00_00
// or _01_00, which hold the write and read methods of one table.
constexpr Member kMethodMembers[] = {{"DDLin_00", "LinearisationMethods_00", ItemKind::Collection},
                               {"DDLin_01", "LinearisationMethods_01", ItemKind::Collection}};
constexpr Member kMethods00[] = {{"DDLin_00", "LinearisationMethods_00_00", ItemKind::Collection}};
constexpr Member kMethods00_00[] = {
    {"DDLin_WriteTable", "WriteTableToDevice_00", ItemKind::Method},
    {"DDLin_ReadTable", "ReadTableFromDevice_00", ItemKind::Method}};
constexpr Member kMethods01[] = {{"DDLin_00", "LinearisationMethods_01_00", ItemKind::Collection}};
constexpr Member kMethods01_00[] = {
    {"DDLin_WriteTable", "WriteTableToDevice_01", ItemKind::Method},
    {"DDLin_ReadTable", "ReadTableFromDevice_01", ItemKind::Method}};
// The variable chain has the same three levels as the methods; its last level is built from
// kTableVariables.
constexpr Member kVariableMembers[] = {{"DDLin_00", "LinearisationVariables_00", ItemKind::Collection},
                                 {"DDLin_01", "LinearisationVariables_01", ItemKind::Collection}};
constexpr Member kVariables00[] = {
    {"DDLin_00", "LinearisationVariables_00_00", ItemKind::Collection}};
constexpr Member kVariables01[] = {
    {"DDLin_00", "LinearisationVariables_01_00", ItemKind::Collection}};
// Referred to by no other collection; names the second table's arrays by their own numbers.
constexpr Member kArrays01[] = {{"DDLin_XValArr_01", "XValue_01_00", ItemKind::Array},
                                {"DDLin_YValArr_01", "YValue_01_00", ItemKind::Array}};

// The variables of one table, as the two tables name them.
struct TableVariable {
  // member is the name used in both tables' collections; table0 and table1 are the variables it
  // points to in each. Where the two are equal, both tables refer to the same variable.
  std::string_view member;
  std::string_view table0;
  std::string_view table1;
};
constexpr TableVariable kTableVariables[] = {
    {"DD_MassUnitUserValue", "MassUnitUserValue", "MassUnitUserValue"},
    {"DD_MassUnitScale", "MassUnitScale", "MassUnitScale"},
    {"DD_MassUnitText", "MassUnitText", "MassUnitText"},
    {"DD_MassUnit", "MassUnit", "MassUnit"},
    {"DD_VolumeUnitUserValue", "VolumeUnitUserValue", "VolumeUnitUserValue"},
    {"DD_VolumeUnitScale", "Param_VolumeUnitScale_00", "Param_VolumeUnitScale_01"},
    {"DD_VolumeUnitText", "VolumeUnitText_00", "VolumeUnitText_01"},
    {"DD_VolumeUnit", "VolumeUnit", "VolumeUnit"},
    {"DD_DistanceUnitUserValue", "HeightUnitUserValue", "HeightUnitUserValue"},
    {"DD_DistanceUnitScale", "Param_HeightUnitScale_00", "Param_HeightUnitScale_01"},
    {"DD_DistanceUnitText", "HeightUnitText_00", "HeightUnitText_01"},
    {"DD_DistanceUnit", "HeightUnit", "HeightUnit"},
    {"DD_PressureUnitUserValue", "Pressure1UnitUserValue", "Pressure1UnitUserValue"},
    {"DD_PressureUnitScale", "Pressure1UnitScale", "Pressure1UnitScale"},
    {"DD_PressureUnitText", "Pressure1UnitText", "Pressure1UnitText"},
    {"DD_PressureUnit", "Pressure1Unit", "Pressure1Unit"},
    {"DD_CombinedMeasurand", "MeasurandCombined", "MeasurandCombined"},
    {"DD_LinearizedMeasurand", "MeasurandLinearized", "MeasurandLinearized"},
    {"DD_PressureLevelType", "LevelType", "LevelType"},
    {"DDLin_StatusCB", "StatusCallback_00", "StatusCallback_01"},
    {"DDLin_ProgressCB", "ProgressCallback_00", "ProgressCallback_01"},
    // The status variable serves as the availability as well.
    {"DDLin_Availability", "StatusCallback_00", "StatusCallback_01"},
    {"DDLin_TriggerModified", "parLocalTableModified", "parLocalTableModified"},
    {"DDLin_TypeX", "LinTypeX_00", "LinTypeX_01"},
    {"DDLin_TypeY", "LinTypeY_00", "LinTypeY_01"},
    {"DDLin_TankList", "LinTankList_00", "LinTankList_01"},
    {"DD_DeviceState", "Param_ActStatus", "Param_ActStatus"},
    {"DD_Tag", "Param_Diag_DeviceTag", "Param_Diag_DeviceTag"},
    {"DD_OrderCode", "Param_Diag_OrderCode", "Param_Diag_OrderCode"},
    {"DD_DeviceAddress", "polling_address", "polling_address"},
    {"DD_DeviceSerialNumber", "Param_Diag_SerialNo", "Param_Diag_SerialNo"},
    {"DD_InstanceKey", "LocalInstanceKey_00", "LocalInstanceKey_01"},
    {"DDLin_TableKey", "LocalTableKey", "LocalTableKey"},
};

// Builds one Variable member per kTableVariables row, in row order, at compile time, taking the
// column of table `Table`. The array's size follows the row count, so adding a row adds a member
// to both tables.
template <int Table>
constexpr auto TableVariableMembers() {
  std::array<Member, std::size(kTableVariables)> members{};
  for (std::size_t i = 0; i < members.size(); ++i) {
    const auto& v = kTableVariables[i];
    members[i] = {v.member, Table == 0 ? v.table0 : v.table1, ItemKind::Variable};
  }
  return members;
}
constexpr auto kVariables00_00 = TableVariableMembers<0>();
constexpr auto kVariables01_00 = TableVariableMembers<1>();

struct CollectionDef {
  std::string_view name;
  // An empty label skips the SetLabel call in Fill.
  std::string_view label;  // empty: the label is left as the host made it
  std::span<const Member> members;
};

// A collection's position in this table is the index ComputeCollection receives, so rows can be
// neither reordered nor inserted without a matching change to kCollectionNames.
// LinearisationArrays_01 sits between the two variable collections for that reason.
constexpr CollectionDef kCollectionDefs[] = {
    {"LinearisationMenus", {}, kMenuMembers},
    {"LinearisationMenus_00", {}, kMenus00},
    {"LinearisationMenus_01", {}, kMenus01},
    {"LinearisationTables", {}, kTables},
    {"LinearisationArray_00", {}, kArray00},
    {"LinearisationArray_01", {}, kArray01},
    {"LinearisationMethods", {}, kMethodMembers},
    {"LinearisationMethods_00", {}, kMethods00},
    {"LinearisationMethods_00_00", {}, kMethods00_00},
    {"LinearisationMethods_01", {}, kMethods01},
    {"LinearisationMethods_01_00", {}, kMethods01_00},
    {"LinearisationVariables", {}, kVariableMembers},
    {"LinearisationVariables_00", {}, kVariables00},
    {"LinearisationVariables_01", {}, kVariables01},
    {"LinearisationVariables_00_00", "Lin Table 1", kVariables00_00},
    {"LinearisationArrays_01", {}, kArrays01},
    {"LinearisationVariables_01_00", "Lin Table 2", kVariables01_00},
};

// The build stops unless InRegistrationOrder accepts this table against kCollectionNames, the list
// that gives each collection its position.
static_assert(InRegistrationOrder(kCollectionDefs, kCollectionNames));

// Each collection's member names and targets as kept texts, looked up once
// for all collections: a computation then only hands them over.
struct MemberTexts {
  // Pointers to what StaticText returned for each name, so Fill hands over the same text objects
  // on every computation and looks nothing up.
  const std::string* name;
  const std::string* target;
  ItemKind kind;
};

// The local static is built once, on the first call, for every collection; the language makes that
// first initialisation thread-safe. `index` is not checked here, because ComputeCollection checks
// it first.
const std::vector<MemberTexts>& MemberTextsOf(std::size_t index) {
  static const auto all = [] {
    std::array<std::vector<MemberTexts>, std::size(kCollectionDefs)> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      for (const auto& m : kCollectionDefs[i].members) {
        texts[i].push_back({&StaticText(m.name), &StaticText(m.target), m.kind});
      }
    }
    return texts;
  }();
  return all[index];
}

// A new member list is installed on every computation, replacing any earlier one, so repeated
// computations never pile up members. Members are added in the table's order, each with empty
// description and help.
void Fill(std::size_t index, hostmodel::ComponentModel& model, hostmodel::DDCollection& obj) {
  auto& factory = model.Factory();
  const CollectionDef& def = kCollectionDefs[index];
  if (!def.label.empty()) obj.SetLabel(StaticText(def.label));
  obj.SetMembers(factory.NewCollectionMemberList());
  for (const auto& m : MemberTextsOf(index)) {
    auto member = factory.NewCollectionMember();
    member->SetName(*m.name);
    auto ref = factory.NewItemRef();
    ref->Set(*m.target, m.kind);
    member->SetRef(std::move(ref));
    member->SetDescription(EmptyText());
    member->SetHelp(EmptyText());
    obj.Members()->Add(std::move(member));
  }
}

}  // namespace

// A negative position, or one past the table, returns false and leaves obj untouched. The kernel
// is not used, and obj must not be null, because Fill dereferences it.
bool ComputeCollection(int index, hostmodel::Kernel&, hostmodel::ComponentModel& model,
                       hostmodel::Ptr<hostmodel::DDCollection>& obj) {
  if (index < 0 || static_cast<std::size_t>(index) >= std::size(kCollectionDefs)) return false;
  Fill(static_cast<std::size_t>(index), model, *obj);
  return true;
}

}  // namespace quendal::catalog
