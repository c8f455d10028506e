/*
 * Implements the out-of-line members of the host item objects: ordered list insertion,
 * bounds-checked lookups, enum tables that replace on a repeated value, the one-time attribute
 * computation of variables, and the factory that creates every object for the module. The list
 * types share one insertion rule, so the module's call order decides list order. Every object is
 * created through make_shared, which the shared_from_this calls in the item classes rely on.
 */
#include "host/objects.h"

namespace host {

// A nonzero `before` puts the reference in front and zero appends; the third argument is not read.
// Calls with before=1 for A and then for B give [B, A].
void RefList::Add(Ptr<hostmodel::DDItemRef> ref, std::int32_t before, std::int32_t) {
  if (before != 0) {
    refs.insert(refs.begin(), std::move(ref));
  } else {
    refs.push_back(std::move(ref));
  }
}

// A negative or past-the-end index gives nullptr rather than throwing. The comparison runs on
// signed values, so -1 cannot wrap to a huge position.
Ptr<hostmodel::DDItemRef> RefList::Item(std::int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return refs[static_cast<std::size_t>(index)];
}

std::vector<std::string> RefList::Names() const {
  std::vector<std::string> names;
  names.reserve(refs.size());
  // A null entry becomes an empty name, so position i of the result still matches refs[i].
  for (const auto& r : refs) names.push_back(r ? r->Name() : std::string());
  return names;
}

// Only the first reference of each path counts, and only when it names a variable. A menu whose
// items were never set, or are not a MenuItemList, yields an empty list.
std::vector<std::string> Menu::EntryVariables() const {
  std::vector<std::string> out;
  auto* list = dynamic_cast<const MenuItemList*>(items.get());
  if (list == nullptr) return out;
  for (const auto& p : list->paths) {
    // The cast does not check the type, so every path added to the list must be a RefPath as
    // Factory makes it.
    auto* path = static_cast<const RefPath*>(p.get());
    if (!path->refs.empty() && path->refs.front()->Kind() == ItemKind::Variable) {
      out.push_back(path->refs.front()->Name());
    }
  }
  return out;
}

// Comes out in ascending index order because FlagMap keeps its entries sorted. Zero flags are left
// out: {1: true, 3: false, 4: true} gives [1, 4].
std::vector<std::int32_t> FlagSet::TrueIndexes() const {
  std::vector<std::int32_t> out;
  for (const auto& [index, flag] : flags) {
    if (flag != 0) out.push_back(index);
  }
  return out;
}

// A linear search keeps the table in first-insertion order. Adding (3, a), (5, b), (3, c) leaves
// [(3, c), (5, b)], with c in the place of a.
void TypeSpec::AddEnumValue(std::int32_t value, Ptr<hostmodel::DDEnumValue> entry) {
  for (auto& e : enums) {
    if (e.first == value) {
      e.second = std::move(entry);
      return;
    }
  }
  enums.emplace_back(value, std::move(entry));
}

void TypeSpec::AddBitEnumValue(std::int32_t mask, Ptr<hostmodel::DDBitEnumValue> entry) {
  for (auto& e : bit_enums) {
    if (e.first == mask) {
      e.second = std::move(entry);
      return;
    }
  }
  bit_enums.emplace_back(mask, std::move(entry));
}

// Returns the one entry for this value, since a repeated value replaces the earlier entry, or
// nullptr when none was added.
Ptr<hostmodel::DDEnumValue> TypeSpec::EnumValue(std::int32_t value) {
  for (const auto& e : enums) {
    if (e.first == value) return e.second;
  }
  return nullptr;
}

// The class flags and the type description exist from the start, so Class() and TypeSpec() never
// return null before the module sets them. The `host::` qualifier is needed because the member
// function TypeSpec hides the class name here.
Variable::Variable() : klass(std::make_shared<FlagSet>()), spec(std::make_shared<host::TypeSpec>()) {}

Ptr<hostmodel::DDTypeSpec> Variable::TypeSpec() {
  // The flag is set before the call, so a TypeSpec() made from inside compute_attributes returns
  // the current spec instead of recursing, and a computation that throws is not run again.
  if (compute_attributes && !attributes_computed) {
    attributes_computed = true;
    compute_attributes(*this);
  }
  return spec;
}

// Index 1 governs reading. When it is absent, reading is allowed only if no handling flag was set
// at all: {} allows it, {0: true} does not.
bool Variable::CanRead() const {
  auto it = handling.find(1);
  return it == handling.end() ? handling.empty() : it->second != 0;
}

// Index 0 governs writing, with the same fallback: {1: true} alone forbids writing, while an empty
// map allows it.
bool Variable::CanWrite() const {
  auto it = handling.find(0);
  return it == handling.end() ? handling.empty() : it->second != 0;
}

void MenuItemList::Add(Ptr<hostmodel::DDRefPath> path, std::int32_t before, std::int32_t) {
  if (before != 0) {
    paths.insert(paths.begin(), std::move(path));
  } else {
    paths.push_back(std::move(path));
  }
}

Method::Method() : klass(std::make_shared<FlagSet>()) {}

void DataItemList::Add(Ptr<hostmodel::DDDataItem> item, std::int32_t before, std::int32_t) {
  if (before != 0) {
    items.insert(items.begin(), std::move(item));
  } else {
    items.push_back(std::move(item));
  }
}

// The transaction list exists from construction and has no setter; the module fills it through
// Transactions().
Command::Command() : transactions(std::make_shared<TransactionList>()) {}

void ArrayElementList::Add(Ptr<hostmodel::DDArrayElement> e, std::int32_t before, std::int32_t) {
  if (before != 0) {
    items.insert(items.begin(), std::move(e));
  } else {
    items.push_back(std::move(e));
  }
}

// A write outside the length set by SetLength is ignored, so SetAt never grows the array.
void CharArray::SetAt(std::int32_t i, std::int32_t code) {
  if (i >= 0 && static_cast<std::size_t>(i) < codes.size()) codes[static_cast<std::size_t>(i)] = code;
}

// Each code is narrowed to a char, and the first zero ends the text: codes [72, 105, 0, 33] give
// "Hi".
std::string CharArray::Text() const {
  std::string s;
  for (auto c : codes) {
    if (c == 0) break;
    s.push_back(static_cast<char>(c));
  }
  return s;
}

// The item kinds call shared_from_this in AsItem and in their own As* method, which needs the
// object to be owned by a shared_ptr as make_shared provides.
Ptr<hostmodel::DDItemRef> Factory::NewItemRef() { return std::make_shared<ItemRef>(); }
Ptr<hostmodel::DDRefList> Factory::NewRefList() { return std::make_shared<RefList>(); }
Ptr<hostmodel::DDRefPath> Factory::NewRefPath() { return std::make_shared<RefPath>(); }
Ptr<hostmodel::DDVariable> Factory::NewVariable() { return std::make_shared<Variable>(); }
Ptr<hostmodel::DDTypeSpec> Factory::NewTypeSpec() { return std::make_shared<TypeSpec>(); }
Ptr<hostmodel::DDEnumValue> Factory::NewEnumValue() { return std::make_shared<EnumValue>(); }
Ptr<hostmodel::DDBitEnumValue> Factory::NewBitEnumValue() { return std::make_shared<BitEnumValue>(); }
Ptr<hostmodel::DDStatusClass> Factory::NewStatusClass() { return std::make_shared<StatusClass>(); }
Ptr<hostmodel::DDOutputClassList> Factory::NewOutputClassList() {
  return std::make_shared<OutputClassList>();
}
Ptr<hostmodel::DDOutputClass> Factory::NewOutputClass() { return std::make_shared<OutputClass>(); }
Ptr<hostmodel::DDMenu> Factory::NewMenu() { return std::make_shared<Menu>(); }
Ptr<hostmodel::DDMenuItemList> Factory::NewMenuItemList() { return std::make_shared<MenuItemList>(); }
Ptr<hostmodel::DDMethod> Factory::NewMethod() { return std::make_shared<Method>(); }
Ptr<hostmodel::DDCommand> Factory::NewCommand() { return std::make_shared<Command>(); }
Ptr<hostmodel::DDTransaction> Factory::NewTransaction() { return std::make_shared<Transaction>(); }
Ptr<hostmodel::DDDataItemList> Factory::NewDataItemList() { return std::make_shared<DataItemList>(); }
Ptr<hostmodel::DDDataItem> Factory::NewDataItem() { return std::make_shared<DataItem>(); }
Ptr<hostmodel::DDResponseCodeList> Factory::NewResponseCodeList() {
  return std::make_shared<ResponseCodeList>();
}
Ptr<hostmodel::DDResponseCode> Factory::NewResponseCode() { return std::make_shared<ResponseCode>(); }
Ptr<hostmodel::DDArray> Factory::NewArray() { return std::make_shared<Array>(); }
Ptr<hostmodel::DDArrayElementList> Factory::NewArrayElementList() {
  return std::make_shared<ArrayElementList>();
}
Ptr<hostmodel::DDArrayElement> Factory::NewArrayElement() { return std::make_shared<ArrayElement>(); }
Ptr<hostmodel::DDCollection> Factory::NewCollection() { return std::make_shared<Collection>(); }
Ptr<hostmodel::DDCollectionMemberList> Factory::NewCollectionMemberList() {
  return std::make_shared<CollectionMemberList>();
}
Ptr<hostmodel::DDCollectionMember> Factory::NewCollectionMember() {
  return std::make_shared<CollectionMember>();
}
Ptr<hostmodel::DDCharArray> Factory::NewCharArray() { return std::make_shared<CharArray>(); }
Ptr<hostmodel::DDLocalValues> Factory::NewLocalValues() { return std::make_shared<LocalValues>(); }

}  // namespace host
