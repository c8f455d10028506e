/*
 * Turns the host's registered description items into JSON. ForEachComputedItem walks the registry,
 * computes each item's attributes and, for variables and methods, its validity, and hands them to
 * a visitor. Describe uses it to send each item to the Describe function for its kind, and returns
 * an "items" array together with the host's error log texts. The helpers above them write an
 * absent optional as null, a flag map as the list of its set indexes, and a reference as its name,
 * so every item of one kind carries the same keys.
 */
#include "host/describe.h"

#include <list>
#include <set>

namespace host {
namespace {

// An absent optional becomes JSON null rather than a missing key, so readers can test every key of
// an item the same way.
template <class T>
Json Opt(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

// Any nonzero VBool is written as true.
Json OptBool(const std::optional<VBool>& v) { return v ? Json(*v != 0) : Json(nullptr); }

// Keeps only the indexes whose flag is nonzero, in the map's iteration order; for example {0:1,
// 1:0, 3:2} gives [0, 3].
Json FlagList(const FlagMap& flags) {
  Json out = Json::array();
  for (const auto& [index, flag] : flags) {
    if (flag != 0) out.push_back(index);
  }
  return out;
}

// Null means no flag set or one never touched; a touched set whose flags are all zero gives an
// empty list instead, so the two cases stay apart.
Json Flags(const FlagSet* set) {
  if (set == nullptr || !set->touched) return nullptr;
  return FlagList(set->flags);
}

Json RefName(const Ptr<hostmodel::DDItemRef>& ref) { return ref ? Json(ref->Name()) : Json(nullptr); }

// A missing list is null; a null reference inside the list becomes a null entry, so the positions
// of the actions are kept.
Json ActionList(const Ptr<hostmodel::DDRefList>& list) {
  if (!list) return nullptr;
  Json out = Json::array();
  for (std::int32_t i = 0; i < list->Count(); ++i) out.push_back(RefName(list->Item(i)));
  return out;
}

// JSON object keys must be strings, so each limit's index is written in decimal; for example {2:
// 5} gives {"2": 5}.
Json LimitMap(const std::map<std::int32_t, Variant>& limits) {
  Json out = Json::object();
  for (const auto& [index, value] : limits) out[std::to_string(index)] = VariantJson(value);
  return out;
}

// Gives null unless the item really is a StatusClass; output_classes stays null unless the outputs
// are an OutputClassList.
Json StatusClassJson(const Ptr<hostmodel::DDStatusClass>& s) {
  auto* status = dynamic_cast<StatusClass*>(s.get());
  if (status == nullptr) return nullptr;
  Json outputs = nullptr;
  if (auto* list = dynamic_cast<OutputClassList*>(status->outputs.get())) {
    outputs = Json::array();
    for (const auto& e : list->entries) {
      auto* oc = static_cast<OutputClass*>(e.get());
      Json flags = Json::array();
      // Every output class gets exactly two flag slots, for indexes 0 and 1, each null when the
      // index is absent, otherwise true or false.
      for (std::int32_t i = 0; i <= 1; ++i) {
        auto it = oc->flags.find(i);
        flags.push_back(it == oc->flags.end() ? Json(nullptr) : Json(it->second != 0));
      }
      outputs.push_back({{"kind", Opt(oc->kind)}, {"flags", flags}});
    }
  }
  return {{"flags", FlagList(status->flags.flags)}, {"output_classes", outputs}};
}

// Null when the variable's spec is not a TypeSpec; the other keys are only filled from a TypeSpec.
Json TypeJson(const Variable& v) {
  auto* spec = dynamic_cast<const TypeSpec*>(v.spec.get());
  if (spec == nullptr) return nullptr;
  Json enums = Json::array();
  for (const auto& [value, e] : spec->enums) {
    auto* entry = static_cast<EnumValue*>(e.get());
    // An entry's own value takes precedence; the map key is used only when the entry holds none.
    enums.push_back({{"value", entry->value ? Json(*entry->value) : Json(value)},
                     {"description", Opt(entry->description)},
                     {"help", Opt(entry->help)}});
  }
  Json bits = Json::array();
  for (const auto& [mask, e] : spec->bit_enums) {
    auto* entry = static_cast<BitEnumValue*>(e.get());
    Json klass = nullptr;
    // The class is written only when it is a FlagSet; here it is listed even if untouched, unlike
    // Flags.
    if (auto* fs = dynamic_cast<FlagSet*>(entry->klass.get())) klass = FlagList(fs->flags);
    bits.push_back({{"value", entry->value ? Json(*entry->value) : Json(mask)},
                    {"description", Opt(entry->description)},
                    {"help", Opt(entry->help)},
                    {"action", RefName(entry->action)},
                    {"class", klass},
                    {"status_class", StatusClassJson(entry->status)}});
  }
  return {{"fresh", v.fresh},
          {"code", Opt(spec->code)},
          {"size", Opt(spec->size)},
          {"scaling", spec->scaling ? VariantJson(*spec->scaling) : Json(nullptr)},
          {"display_format", Opt(spec->display_format)},
          {"edit_format", Opt(spec->edit_format)},
          {"arith_option", Opt(spec->arith_option)},
          {"min", LimitMap(spec->min)},
          {"max", LimitMap(spec->max)},
          {"enum_bound", Opt(spec->enum_bound)},
          {"enum", enums},
          {"bit_enum_bound", Opt(spec->bit_enum_bound)},
          {"bit_enum", bits}};
}

// Null unless the list is a DataItemList; each item keeps all six keys, absent ones as null.
Json DataItemsJson(const Ptr<hostmodel::DDDataItemList>& l) {
  auto* list = dynamic_cast<DataItemList*>(l.get());
  if (list == nullptr) return nullptr;
  Json out = Json::array();
  for (const auto& d : list->items) {
    auto* item = static_cast<DataItem*>(d.get());
    out.push_back({{"kind", Opt(item->kind)},
                   {"ref", RefName(item->ref)},
                   {"mask", Opt(item->mask)},
                   {"info", OptBool(item->info)},
                   {"index", OptBool(item->index)},
                   {"constant", item->constant ? VariantJson(*item->constant) : Json(nullptr)}});
  }
  return out;
}

}  // namespace

// Maps whichever alternative the Variant stores to JSON; an empty Variant (monostate) becomes
// null.
Json VariantJson(const Variant& v) {
  struct V {
    Json operator()(std::monostate) const { return nullptr; }
    Json operator()(std::int16_t x) const { return x; }
    Json operator()(std::int32_t x) const { return x; }
    Json operator()(std::int64_t x) const { return x; }
    // A float is written via the Variant's own text form parsed back with std::stod, so the JSON
    // holds the value as that text shows it, not the float widened to double with its extra
    // digits.
    Json operator()(float x) const { return std::stod(Variant(x).AsText()); }
    Json operator()(double x) const { return x; }
    Json operator()(const std::string& s) const { return s; }
  };
  return std::visit(V{}, v.storage());
}

// Both the variable's own validity and the separately computed validity rule are written, the
// latter taken from the second Variable.
Json DescribeVariable(const std::string& name, const Variable& v, const Variable& validity) {
  Json handling = nullptr;
  // Handling stays null when the variable has no handling entries at all; otherwise both flags are
  // always present.
  if (!v.handling.empty()) {
    auto flag = [&](std::int32_t i) {
      auto it = v.handling.find(i);
      return it != v.handling.end() && it->second != 0;
    };
    // Read is handling index 1 and write index 0; a missing or zero entry counts as false.
    handling = {{"read", flag(1)}, {"write", flag(0)}};
  }
  // Each Describe function writes a fixed item_kind: 0 variable, 1 command, 2 menu, 4 method, 8
  // array, 9 collection.
  return {{"name", name},
          {"kind", "variable"},
          {"item_kind", 0},
          {"validity", OptBool(v.validity)},
          {"validity_rule", OptBool(validity.validity)},
          {"label", Opt(v.label)},
          {"help", Opt(v.help)},
          {"class", Flags(v.klass.get())},
          {"handling", handling},
          {"type", TypeJson(v)},
          {"post_edit", ActionList(v.post_edit)},
          {"post_read", ActionList(v.post_read)},
          {"post_write", ActionList(v.post_write)},
          {"constant_unit", Opt(v.constant_unit)}};
}

// Transactions is always an array, while response_codes is null unless the codes are a
// ResponseCodeList.
Json DescribeCommand(const std::string& name, const Command& cmd) {
  Json transactions = Json::array();
  for (const auto& t : cmd.transactions->items) {
    auto* tr = static_cast<Transaction*>(t.get());
    transactions.push_back({{"number", Opt(tr->number)},
                            {"request", DataItemsJson(tr->request)},
                            {"reply", DataItemsJson(tr->reply)}});
  }
  Json codes = nullptr;
  if (auto* list = dynamic_cast<ResponseCodeList*>(cmd.response_codes.get())) {
    codes = Json::array();
    for (const auto& c : list->items) {
      auto* rc = static_cast<ResponseCode*>(c.get());
      codes.push_back({{"value", Opt(rc->value)},
                       {"type", Opt(rc->type)},
                       {"description", Opt(rc->description)},
                       {"help", Opt(rc->help)}});
    }
  }
  return {{"name", name},          {"kind", "command"},
          {"item_kind", 1},        {"number", Opt(cmd.number)},
          {"operation", Opt(cmd.operation)}, {"transactions", transactions},
          {"response_codes", codes}};
}

// Entries stay null unless the items are a MenuItemList.
Json DescribeMenu(const std::string& name, const Menu& menu) {
  Json entries = nullptr;
  if (auto* list = dynamic_cast<MenuItemList*>(menu.items.get())) {
    entries = Json::array();
    for (const auto& p : list->paths) {
      auto* path = static_cast<RefPath*>(p.get());
      // Every entry of this module is a path of one reference.
      Json kind = nullptr, ref = nullptr;
      // Only the path's first reference is described; an empty path or a null first reference
      // leaves kind and name null.
      if (!path->refs.empty() && path->refs.front()) {
        kind = static_cast<int>(path->refs.front()->Kind());
        ref = path->refs.front()->Name();
      }
      entries.push_back({{"kind", kind}, {"name", ref}, {"flags", FlagList(path->flags)}});
    }
  }
  return {{"name", name}, {"kind", "menu"}, {"item_kind", 2}, {"label", Opt(menu.label)},
          {"entries", entries}};
}

Json DescribeMethod(const std::string& name, const Method& m, const Method& validity) {
  return {{"name", name},
          {"kind", "method"},
          {"item_kind", 4},
          {"label", Opt(m.label)},
          {"help", Opt(m.help)},
          {"class", Flags(m.klass.get())},
          {"validity_rule", OptBool(validity.validity)}};
}

Json DescribeArray(const std::string& name, const Array& array) {
  Json elements = nullptr;
  // Elements are null unless the array's elements form an ArrayElementList.
  if (auto* list = dynamic_cast<ArrayElementList*>(array.elements.get())) {
    elements = Json::array();
    for (const auto& e : list->items) {
      auto* el = static_cast<ArrayElement*>(e.get());
      elements.push_back({{"index", Opt(el->index)},
                          {"ref", RefName(el->ref)},
                          {"description", Opt(el->description)},
                          {"help", Opt(el->help)}});
    }
  }
  return {{"name", name}, {"kind", "array"}, {"item_kind", 8}, {"elements", elements}};
}

Json DescribeCollection(const std::string& name, const Collection& collection) {
  Json members = nullptr;
  if (auto* list = dynamic_cast<CollectionMemberList*>(collection.members.get())) {
    members = Json::array();
    for (const auto& m : list->items) {
      auto* member = static_cast<CollectionMember*>(m.get());
      members.push_back(
          {{"name", Opt(member->name)},
           {"ref", RefName(member->ref)},
           {"ref_kind", member->ref ? Json(static_cast<int>(member->ref->Kind())) : Json(nullptr)},
           {"description", Opt(member->description)},
           {"help", Opt(member->help)}});
    }
  }
  return {{"name", name}, {"kind", "collection"}, {"item_kind", 9},
          {"label", Opt(collection.label)}, {"members", members}};
}

// An empty only list means every registered item; otherwise only the items named in it are
// visited.
void ForEachComputedItem(Host& host, const std::vector<std::string>& only,
                         const std::function<void(const ComputedItem&)>& visit) {
  std::set<std::string_view> wanted(only.begin(), only.end());
  std::set<std::pair<int, std::string_view>> done;
  // A std::list never moves its strings as it grows, which matters because wanted and done hold
  // string_views that point at these names.
  std::list<std::string> copied;  // names of references that are not the host's own
  for (const auto& item : host.registry().items) {
    const auto& ref = item->ref;
    auto* own = dynamic_cast<const ItemRef*>(ref.get());
    // Uses the host reference's own name in place; any other reference's name is copied into
    // copied so the string_view stays valid for the whole walk.
    const std::string& name = own ? own->name() : copied.emplace_back(ref->Name());
    if (!wanted.empty() && !wanted.count(name)) continue;
    const ItemKind kind = ref->Kind();
    // Keyed on kind and name together, so one name registered as two kinds is visited twice, while
    // a repeat of the same kind is skipped.
    if (!done.emplace(static_cast<int>(kind), name).second) continue;  // registered twice
    switch (kind) {
      case ItemKind::Variable: {
        Ptr<Item> attrs = host.ComputeVariable(name);
        visit({name, kind, std::move(attrs), host.ComputeVariableValidity(name)});
        break;
      }
      case ItemKind::Command: visit({name, kind, host.ComputeCommand(name), nullptr}); break;
      case ItemKind::Menu: visit({name, kind, host.ComputeMenu(name), nullptr}); break;
      case ItemKind::Method: {
        Ptr<Item> attrs = host.ComputeMethod(name);
        visit({name, kind, std::move(attrs), host.ComputeMethodValidity(name)});
        break;
      }
      case ItemKind::Array: visit({name, kind, host.ComputeArray(name), nullptr}); break;
      case ItemKind::Collection: visit({name, kind, host.ComputeCollection(name), nullptr}); break;
    }
  }
}

// The static_casts rely on each Compute function returning the attribute type of the kind it was
// chosen for.
Json Describe(Host& host, const std::vector<std::string>& only) {
  Json items = Json::array();
  ForEachComputedItem(host, only, [&](const ComputedItem& c) {
    switch (c.kind) {
      case ItemKind::Variable:
        items.push_back(DescribeVariable(c.name, static_cast<const Variable&>(*c.attrs),
                                         static_cast<const Variable&>(*c.validity)));
        break;
      case ItemKind::Command:
        items.push_back(DescribeCommand(c.name, static_cast<const Command&>(*c.attrs)));
        break;
      case ItemKind::Menu: items.push_back(DescribeMenu(c.name, static_cast<const Menu&>(*c.attrs))); break;
      case ItemKind::Method:
        items.push_back(DescribeMethod(c.name, static_cast<const Method&>(*c.attrs),
                                       static_cast<const Method&>(*c.validity)));
        break;
      case ItemKind::Array: items.push_back(DescribeArray(c.name, static_cast<const Array&>(*c.attrs))); break;
      case ItemKind::Collection:
        items.push_back(DescribeCollection(c.name, static_cast<const Collection&>(*c.attrs)));
        break;
    }
  });
  // The error log is read only after every item has been computed, so it includes errors raised
  // while computing them.
  return {{"items", items}, {"error_log", host.errors().texts}};
}

}  // namespace host
