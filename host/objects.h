/*
 * Defines the concrete objects that the reference host hands to the module through the hostmodel
 * factory interface: references and ordered lists of them, flag sets, type descriptions with enum
 * tables, and the variable, menu, method, command, array and collection items. The module creates
 * each object through Factory and fills it with setter calls, and host code then reads the public
 * fields directly. The item kinds share the Item base for their reference and their As* casts, and
 * they use enable_shared_from_this, so each must be owned by a shared_ptr. Numbered flags are kept
 * in FlagMap, a sorted vector.
 */
#pragma once
// The reference host's in-memory item objects. Every object keeps what the
// module set on it; an attribute whose setter was never called stays empty
// (std::nullopt), so a reader can tell "never set" from a set value.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostmodel/kernel.h"

namespace host {

using hostmodel::ItemKind;
using hostmodel::Ptr;
using hostmodel::Variant;
using hostmodel::VBool;

// Boolean flags by index, in ascending index order. Objects carry a dozen
// flags at most, so a sorted vector serves better than a tree.
class FlagMap {
 public:
  using Entry = std::pair<std::int32_t, VBool>;
  using const_iterator = std::vector<Entry>::const_iterator;

  // Returns a reference to the flag, inserting kFalse when the index is new. The reference stays
  // valid only until a later insertion moves the vector.
  VBool& operator[](std::int32_t index) {
    // Reserving sixteen entries on first use spares regrowth for the usual dozen flags.
    if (entries_.capacity() == 0) entries_.reserve(16);
    // The module sets its flags in rising order, and sets the same ones
    // again on the next computation: both found without a search.
    if (entries_.empty() || entries_.back().first < index) {
      return entries_.emplace_back(index, hostmodel::kFalse).second;
    }
    // A second shortcut for dense indexes counted from 0: with entries for 0, 1 and 2, index 1
    // sits at position 1 and is found without a search.
    const auto at = static_cast<std::size_t>(index);
    if (index >= 0 && at < entries_.size() && entries_[at].first == index) return entries_[at].second;
    // Otherwise a binary search, with a new kFalse entry inserted at its sorted place. Index 2 on
    // [0, 5] misses both shortcuts and gives [0, 2, 5].
    auto it = std::lower_bound(entries_.begin(), entries_.end(), index,
                               [](const Entry& e, std::int32_t i) { return e.first < i; });
    if (it == entries_.end() || it->first != index) it = entries_.insert(it, {index, hostmodel::kFalse});
    return it->second;
  }
  // A binary search that never inserts; it returns end() for an index that was never set.
  const_iterator find(std::int32_t index) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), index,
                               [](const Entry& e, std::int32_t i) { return e.first < i; });
    return it != entries_.end() && it->first == index ? it : entries_.end();
  }
  // Iteration runs in ascending index order.
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  // The flag of this index; throws std::out_of_range when it was never set.
  VBool at(std::int32_t index) const {
    auto it = find(index);
    if (it == end()) throw std::out_of_range("flag " + std::to_string(index) + " was never set");
    return it->second;
  }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<Entry> entries_;
};

class ItemRef final : public hostmodel::DDItemRef {
 public:
  void Set(const std::string& name, ItemKind kind) override {
    name_ = name;
    kind_ = kind;
  }
  std::string Name() const override { return name_; }
  ItemKind Kind() const override { return kind_; }
  // Gives access to the name without the copy that Name() makes.
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  // Until Set is called, the reference has an empty name and reads as a variable.
  ItemKind kind_ = ItemKind::Variable;
};

// Ordered references; Add(x, 1, 0) inserts in front, anything else appends.
class RefList final : public hostmodel::DDRefList {
 public:
  void Add(Ptr<hostmodel::DDItemRef> ref, std::int32_t before, std::int32_t after) override;
  std::int32_t Count() const override { return static_cast<std::int32_t>(refs.size()); }
  Ptr<hostmodel::DDItemRef> Item(std::int32_t index) const override;
  std::vector<std::string> Names() const;
  // Entries may be null: Item returns them as they are and Names turns them into empty names.
  std::vector<Ptr<hostmodel::DDItemRef>> refs;
};

class RefPath final : public hostmodel::DDRefPath {
 public:
  void Add(Ptr<hostmodel::DDItemRef> ref) override { refs.push_back(std::move(ref)); }
  void SetFlag(std::int32_t index, VBool flag) override { flags[index] = flag; }
  std::vector<Ptr<hostmodel::DDItemRef>> refs;
  FlagMap flags;
};

// A set of boolean flags by index (class flags, status flags, method class).
class FlagSet final : public hostmodel::DDVariableClass, public hostmodel::DDMethodClass {
 public:
  // Any call marks the set as touched, even one that sets false, so a reader can tell an all-false
  // set the module wrote from one it never touched.
  void SetFlag(std::int32_t index, VBool flag) override {
    flags[index] = flag;
    touched = true;
  }
  // One FlagSet serves as both the variable class and the method class, as its two bases show.
  std::vector<std::int32_t> TrueIndexes() const;
  FlagMap flags;
  bool touched = false;
};

class OutputClass final : public hostmodel::DDOutputClass {
 public:
  void SetKind(std::int32_t k) override { kind = k; }
  void SetFlag(std::int32_t index, VBool flag) override { flags[index] = flag; }
  // Stays empty until SetKind is called.
  std::optional<std::int32_t> kind;
  FlagMap flags;
};

class OutputClassList final : public hostmodel::DDOutputClassList {
 public:
  void Add(Ptr<hostmodel::DDOutputClass> e) override { entries.push_back(std::move(e)); }
  std::vector<Ptr<hostmodel::DDOutputClass>> entries;
};

class StatusClass final : public hostmodel::DDStatusClass {
 public:
  // Forwarded so that status flags also record `touched`.
  void SetFlag(std::int32_t index, VBool flag) override { flags.SetFlag(index, flag); }
  void SetOutputClasses(Ptr<hostmodel::DDOutputClassList> list) override { outputs = std::move(list); }
  // Null until SetOutputClasses is called.
  Ptr<hostmodel::DDOutputClassList> OutputClasses() override { return outputs; }
  FlagSet flags;
  Ptr<hostmodel::DDOutputClassList> outputs;
};

class EnumValue final : public hostmodel::DDEnumValue {
 public:
  void SetValue(std::int32_t v) override { value = v; }
  void SetDescription(const std::string& t) override { description = t; }
  void SetHelp(const std::string& t) override { help = t; }
  // An unset description reads as empty text; the optional field still shows whether it was set.
  std::string Description() const override { return description.value_or(""); }
  std::optional<std::int32_t> value;
  std::optional<std::string> description, help;
};

class BitEnumValue final : public hostmodel::DDBitEnumValue {
 public:
  void SetValue(std::int32_t v) override { value = v; }
  void SetDescription(const std::string& t) override { description = t; }
  void SetHelp(const std::string& t) override { help = t; }
  // The *_set flags record that the setter ran even when it passed a null pointer, which the
  // pointer alone cannot show.
  void SetAction(Ptr<hostmodel::DDItemRef> a) override { action = std::move(a); action_set = true; }
  void SetClass(Ptr<hostmodel::DDVariableClass> c) override { klass = std::move(c); class_set = true; }
  void SetStatusClass(Ptr<hostmodel::DDStatusClass> s) override { status = std::move(s); status_set = true; }
  Ptr<hostmodel::DDStatusClass> StatusClass() override { return status; }
  std::optional<std::int32_t> value;
  std::optional<std::string> description, help;
  Ptr<hostmodel::DDItemRef> action;
  Ptr<hostmodel::DDVariableClass> klass;
  Ptr<hostmodel::DDStatusClass> status;
  bool action_set = false, class_set = false, status_set = false;
};

class TypeSpec final : public hostmodel::DDTypeSpec {
 public:
  void SetTypeCode(std::int32_t c) override { code = c; }
  void SetSize(std::int16_t s) override { size = s; }
  void SetScalingFactor(const Variant& f) override { scaling = f; }
  void SetDisplayFormat(const std::string& f) override { display_format = f; }
  void SetEditFormat(const std::string& f) override { edit_format = f; }
  void SetArithmeticOption(std::int16_t o) override { arith_option = o; }
  // Min and max values are kept by index. Setting the same index again replaces the value, and
  // iteration runs in index order.
  void SetMinValue(std::int32_t i, const Variant& v) override { min[i] = v; }
  void SetMaxValue(std::int32_t i, const Variant& v) override { max[i] = v; }
  void SetEnumBound(std::int32_t b) override { enum_bound = b; }
  void AddEnumValue(std::int32_t value, Ptr<hostmodel::DDEnumValue> entry) override;
  void SetBitEnumBound(std::int32_t b) override { bit_enum_bound = b; }
  void AddBitEnumValue(std::int32_t mask, Ptr<hostmodel::DDBitEnumValue> entry) override;
  Ptr<hostmodel::DDEnumValue> EnumValue(std::int32_t value) override;

  std::optional<std::int32_t> code;
  std::optional<std::int16_t> size;
  std::optional<Variant> scaling;
  std::optional<std::string> display_format, edit_format;
  std::optional<std::int16_t> arith_option;
  std::map<std::int32_t, Variant> min, max;
  std::optional<std::int32_t> enum_bound, bit_enum_bound;
  // Entries in call order; a second entry under the same value replaces the first.
  std::vector<std::pair<std::int32_t, Ptr<hostmodel::DDEnumValue>>> enums;
  // Same replace-in-place rule as `enums`, keyed on the mask.
  std::vector<std::pair<std::int32_t, Ptr<hostmodel::DDBitEnumValue>>> bit_enums;
};

class Variable;
class Method;
class Array;
class Menu;
class Command;
class Collection;

// The generic view shared by every item object.
class Item : public hostmodel::DDItem {
 public:
  // Each item kind overrides only its own As* cast and leaves the others null, so a caller tells
  // the kinds apart by which cast returns non-null.
  Ptr<hostmodel::DDItemRef> Ref() override { return ref; }
  Ptr<hostmodel::DDVariable> AsVariable() override { return nullptr; }
  Ptr<hostmodel::DDMethod> AsMethod() override { return nullptr; }
  Ptr<hostmodel::DDArray> AsArray() override { return nullptr; }
  Ptr<hostmodel::DDMenu> AsMenu() override { return nullptr; }
  Ptr<hostmodel::DDCommand> AsCommand() override { return nullptr; }
  Ptr<hostmodel::DDCollection> AsCollection() override { return nullptr; }
  // Empty when no reference was set.
  std::string name() const { return ref ? ref->Name() : std::string(); }
  Ptr<hostmodel::DDItemRef> ref;
};

class Variable final : public hostmodel::DDVariable,
                       public Item,
                       public std::enable_shared_from_this<Variable> {
 public:
  Variable();
  void SetRef(Ptr<hostmodel::DDItemRef> r) override { ref = std::move(r); }
  // The cast selects the Item base among the several bases this class has; shared_from_this works
  // only on an object owned by a shared_ptr.
  Ptr<hostmodel::DDItem> AsItem() override { return std::static_pointer_cast<Item>(shared_from_this()); }
  Ptr<hostmodel::DDVariable> AsVariable() override { return shared_from_this(); }
  void SetValidity(VBool v) override { validity = v; }
  // An unset validity reads as kTrue.
  VBool Validity() const override { return validity.value_or(default_validity); }
  void SetLabel(const std::string& t) override { label = t; }
  void SetHelp(const std::string& t) override { help = t; }
  Ptr<hostmodel::DDVariableClass> Class() override { return klass; }
  void SetHandling(std::int32_t index, VBool flag) override { handling[index] = flag; }
  Ptr<hostmodel::DDTypeSpec> TypeSpec() override;
  // `fresh` records that SetTypeSpec ran at least once and replaced the spec the constructor made.
  void SetTypeSpec(Ptr<hostmodel::DDTypeSpec> s) override {
    spec = std::move(s);
    fresh = true;
  }
  void SetPostEditActions(Ptr<hostmodel::DDRefList> l) override { post_edit = std::move(l); }
  void SetPostReadActions(Ptr<hostmodel::DDRefList> l) override { post_read = std::move(l); }
  void SetPostWriteActions(Ptr<hostmodel::DDRefList> l) override { post_write = std::move(l); }
  void SetConstantUnit(const std::string& t) override { constant_unit = t; }
  // Returns a copy of the stored value.
  Variant Value() override { return value; }

  // Handling a new variable has before any routine sets it: read and write.
  bool CanRead() const;
  bool CanWrite() const;

  static constexpr VBool default_validity = hostmodel::kTrue;
  std::optional<VBool> validity;
  std::optional<std::string> label, help, constant_unit;
  Ptr<FlagSet> klass;
  // Read through CanRead and CanWrite, which use index 1 for reading and index 0 for writing.
  FlagMap handling;
  Ptr<hostmodel::DDTypeSpec> spec;
  bool fresh = false;
  Ptr<hostmodel::DDRefList> post_edit, post_read, post_write;
  Variant value;
  // Registered variables compute their own attributes the first time their
  // type description is asked for (the kernel hands them out "with their
  // attributes available").
  std::function<void(Variable&)> compute_attributes;
  // Set once the computation has run, so it runs at most once per variable.
  bool attributes_computed = false;
};

class MenuItemList final : public hostmodel::DDMenuItemList {
 public:
  void Add(Ptr<hostmodel::DDRefPath> path, std::int32_t before, std::int32_t after) override;
  std::vector<Ptr<hostmodel::DDRefPath>> paths;
};

class Menu final : public hostmodel::DDMenu, public Item, public std::enable_shared_from_this<Menu> {
 public:
  void SetRef(Ptr<hostmodel::DDItemRef> r) override { ref = std::move(r); }
  Ptr<hostmodel::DDItem> AsItem() override { return std::static_pointer_cast<Item>(shared_from_this()); }
  Ptr<hostmodel::DDMenu> AsMenu() override { return shared_from_this(); }
  void SetLabel(const std::string& t) override { label = t; }
  void SetItems(Ptr<hostmodel::DDMenuItemList> l) override { items = std::move(l); }
  // Null until SetItems is called; EntryVariables then returns an empty list.
  Ptr<hostmodel::DDMenuItemList> Items() override { return items; }
  // The variables the menu's entries lead to first, in its order.
  std::vector<std::string> EntryVariables() const;
  std::optional<std::string> label;
  Ptr<hostmodel::DDMenuItemList> items;
};

class Method final : public hostmodel::DDMethod, public Item, public std::enable_shared_from_this<Method> {
 public:
  Method();
  void SetRef(Ptr<hostmodel::DDItemRef> r) override { ref = std::move(r); }
  Ptr<hostmodel::DDItem> AsItem() override { return std::static_pointer_cast<Item>(shared_from_this()); }
  Ptr<hostmodel::DDMethod> AsMethod() override { return shared_from_this(); }
  void SetLabel(const std::string& t) override { label = t; }
  void SetHelp(const std::string& t) override { help = t; }
  Ptr<hostmodel::DDMethodClass> Class() override { return klass; }
  // An unset validity reads as kTrue, as it does for Variable.
  VBool Validity() const override { return validity.value_or(hostmodel::kTrue); }
  std::optional<std::string> label, help;
  std::optional<VBool> validity;
  Ptr<FlagSet> klass;
};

class DataItem final : public hostmodel::DDDataItem {
 public:
  void SetKind(std::int32_t k) override { kind = k; }
  void SetConstant(const Variant& v) override { constant = v; }
  // `ref_set` tells a SetRef call with a null pointer apart from no call at all.
  void SetRef(Ptr<hostmodel::DDItemRef> r) override { ref = std::move(r); ref_set = true; }
  void SetMask(std::int32_t m) override { mask = m; }
  void SetInfo(VBool f) override { info = f; }
  void SetIndex(VBool f) override { index = f; }
  std::optional<std::int32_t> kind, mask;
  std::optional<Variant> constant;
  Ptr<hostmodel::DDItemRef> ref;
  bool ref_set = false;
  std::optional<VBool> info, index;
};

class DataItemList final : public hostmodel::DDDataItemList {
 public:
  void Add(Ptr<hostmodel::DDDataItem> item, std::int32_t before, std::int32_t after) override;
  std::vector<Ptr<hostmodel::DDDataItem>> items;
};

class Transaction final : public hostmodel::DDTransaction {
 public:
  void SetNumber(std::int32_t n) override { number = n; }
  void SetRequest(Ptr<hostmodel::DDDataItemList> l) override { request = std::move(l); }
  Ptr<hostmodel::DDDataItemList> Request() override { return request; }
  void SetReply(Ptr<hostmodel::DDDataItemList> l) override { reply = std::move(l); }
  Ptr<hostmodel::DDDataItemList> Reply() override { return reply; }
  std::optional<std::int32_t> number;
  Ptr<hostmodel::DDDataItemList> request, reply;
};

class TransactionList final : public hostmodel::DDTransactionList {
 public:
  void Add(Ptr<hostmodel::DDTransaction> t) override { items.push_back(std::move(t)); }
  std::vector<Ptr<hostmodel::DDTransaction>> items;
};

class ResponseCode final : public hostmodel::DDResponseCode {
 public:
  void SetValue(std::int32_t v) override { value = v; }
  void SetType(std::int32_t t) override { type = t; }
  void SetDescription(const std::string& t) override { description = t; }
  void SetHelp(const std::string& t) override { help = t; }
  std::optional<std::int32_t> value, type;
  std::optional<std::string> description, help;
};

class ResponseCodeList final : public hostmodel::DDResponseCodeList {
 public:
  void Add(Ptr<hostmodel::DDResponseCode> c) override { items.push_back(std::move(c)); }
  std::vector<Ptr<hostmodel::DDResponseCode>> items;
};

class Command final : public hostmodel::DDCommand, public Item, public std::enable_shared_from_this<Command> {
 public:
  Command();
  void SetRef(Ptr<hostmodel::DDItemRef> r) override { ref = std::move(r); }
  Ptr<hostmodel::DDItem> AsItem() override { return std::static_pointer_cast<Item>(shared_from_this()); }
  Ptr<hostmodel::DDCommand> AsCommand() override { return shared_from_this(); }
  void SetNumber(std::int32_t n) override { number = n; }
  void SetOperation(std::int32_t o) override { operation = o; }
  // Always returns the list the constructor made.
  Ptr<hostmodel::DDTransactionList> Transactions() override { return transactions; }
  void SetResponseCodes(Ptr<hostmodel::DDResponseCodeList> l) override { response_codes = std::move(l); }
  Ptr<hostmodel::DDResponseCodeList> ResponseCodes() override { return response_codes; }
  std::optional<std::int32_t> number, operation;
  Ptr<TransactionList> transactions;
  Ptr<hostmodel::DDResponseCodeList> response_codes;
};

class ArrayElement final : public hostmodel::DDArrayElement {
 public:
  void SetIndex(std::int32_t i) override { index = i; }
  void SetRef(Ptr<hostmodel::DDItemRef> r) override { ref = std::move(r); }
  void SetDescription(const std::string& t) override { description = t; }
  void SetHelp(const std::string& t) override { help = t; }
  std::optional<std::int32_t> index;
  Ptr<hostmodel::DDItemRef> ref;
  std::optional<std::string> description, help;
};

class ArrayElementList final : public hostmodel::DDArrayElementList {
 public:
  void Add(Ptr<hostmodel::DDArrayElement> e, std::int32_t before, std::int32_t after) override;
  std::vector<Ptr<hostmodel::DDArrayElement>> items;
};

class Array final : public hostmodel::DDArray, public Item, public std::enable_shared_from_this<Array> {
 public:
  void SetRef(Ptr<hostmodel::DDItemRef> r) override { ref = std::move(r); }
  Ptr<hostmodel::DDItem> AsItem() override { return std::static_pointer_cast<Item>(shared_from_this()); }
  Ptr<hostmodel::DDArray> AsArray() override { return shared_from_this(); }
  void SetElements(Ptr<hostmodel::DDArrayElementList> l) override { elements = std::move(l); }
  Ptr<hostmodel::DDArrayElementList> Elements() override { return elements; }
  Ptr<hostmodel::DDArrayElementList> elements;
  bool attributes_computed = false;
  // Where each index stands in `elements` (the first element of an index),
  // made for the list it was made from.
  const hostmodel::DDArrayElementList* indexed = nullptr;
  // Keys are element indexes held as 64-bit values, and values are positions in the element list.
  std::unordered_map<std::int64_t, std::size_t> positions;
};

class CollectionMember final : public hostmodel::DDCollectionMember {
 public:
  void SetName(const std::string& n) override { name = n; }
  void SetRef(Ptr<hostmodel::DDItemRef> r) override { ref = std::move(r); }
  void SetDescription(const std::string& t) override { description = t; }
  void SetHelp(const std::string& t) override { help = t; }
  // Each stays empty until its setter runs, so a member with no name has no value here rather than
  // empty text.
  std::optional<std::string> name, description, help;
  Ptr<hostmodel::DDItemRef> ref;
};

class CollectionMemberList final : public hostmodel::DDCollectionMemberList {
 public:
  void Add(Ptr<hostmodel::DDCollectionMember> m) override { items.push_back(std::move(m)); }
  std::vector<Ptr<hostmodel::DDCollectionMember>> items;
};

class Collection final : public hostmodel::DDCollection,
                         public Item,
                         public std::enable_shared_from_this<Collection> {
 public:
  void SetRef(Ptr<hostmodel::DDItemRef> r) override { ref = std::move(r); }
  Ptr<hostmodel::DDItem> AsItem() override { return std::static_pointer_cast<Item>(shared_from_this()); }
  Ptr<hostmodel::DDCollection> AsCollection() override { return shared_from_this(); }
  void SetLabel(const std::string& t) override { label = t; }
  void SetMembers(Ptr<hostmodel::DDCollectionMemberList> l) override { members = std::move(l); }
  Ptr<hostmodel::DDCollectionMemberList> Members() override { return members; }
  std::optional<std::string> label;
  Ptr<hostmodel::DDCollectionMemberList> members;
};

class CharArray final : public hostmodel::DDCharArray {
 public:
  // Replaces every earlier code with 0, so SetLength clears what was written before; a negative or
  // zero length leaves the array empty.
  void SetLength(std::int32_t n) override { codes.assign(n > 0 ? n : 0, 0); }
  void SetAt(std::int32_t i, std::int32_t code) override;
  // The text up to the first code 0.
  std::string Text() const;
  std::vector<std::int32_t> codes;
};

class LocalValues final : public hostmodel::DDLocalValues {
 public:
  // Keeps the pointer as given without reading it; the int it points to is not copied.
  void Add(const std::string& key, std::int32_t* value) override { entries.emplace_back(key, value); }
  std::vector<std::pair<std::string, std::int32_t*>> entries;
};

// Creates the objects above for the module.
class Factory final : public hostmodel::ObjectFactory {
 public:
  // Each method returns a new object of the matching concrete class above, behind its hostmodel
  // interface.
  Ptr<hostmodel::DDItemRef> NewItemRef() override;
  Ptr<hostmodel::DDRefList> NewRefList() override;
  Ptr<hostmodel::DDRefPath> NewRefPath() override;
  Ptr<hostmodel::DDVariable> NewVariable() override;
  Ptr<hostmodel::DDTypeSpec> NewTypeSpec() override;
  Ptr<hostmodel::DDEnumValue> NewEnumValue() override;
  Ptr<hostmodel::DDBitEnumValue> NewBitEnumValue() override;
  Ptr<hostmodel::DDStatusClass> NewStatusClass() override;
  Ptr<hostmodel::DDOutputClassList> NewOutputClassList() override;
  Ptr<hostmodel::DDOutputClass> NewOutputClass() override;
  Ptr<hostmodel::DDMenu> NewMenu() override;
  Ptr<hostmodel::DDMenuItemList> NewMenuItemList() override;
  Ptr<hostmodel::DDMethod> NewMethod() override;
  Ptr<hostmodel::DDCommand> NewCommand() override;
  Ptr<hostmodel::DDTransaction> NewTransaction() override;
  Ptr<hostmodel::DDDataItemList> NewDataItemList() override;
  Ptr<hostmodel::DDDataItem> NewDataItem() override;
  Ptr<hostmodel::DDResponseCodeList> NewResponseCodeList() override;
  Ptr<hostmodel::DDResponseCode> NewResponseCode() override;
  Ptr<hostmodel::DDArray> NewArray() override;
  Ptr<hostmodel::DDArrayElementList> NewArrayElementList() override;
  Ptr<hostmodel::DDArrayElement> NewArrayElement() override;
  Ptr<hostmodel::DDCollection> NewCollection() override;
  Ptr<hostmodel::DDCollectionMemberList> NewCollectionMemberList() override;
  Ptr<hostmodel::DDCollectionMember> NewCollectionMember() override;
  Ptr<hostmodel::DDCharArray> NewCharArray() override;
  Ptr<hostmodel::DDLocalValues> NewLocalValues() override;
};

}  // namespace host
