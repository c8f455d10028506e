// The describe document written as the items are computed. Field for field
// the same as the tree in describe.cpp (same keys, same order, same values);
// a test compares the two forms byte for byte over every item.
#include <ostream>

#include "host/describe.h"

namespace host {
namespace {

// An unset optional writes null. A set one writes true for any nonzero VBool, so both 1 and -1
// come out as true.
void OptBool(JsonWriter& out, const std::optional<VBool>& v) {
  if (v) out.Bool(*v != 0);
  else out.Null();
}

// Dispatches on the alternative the variant holds. Empty (monostate) writes null, each of the
// three integer widths writes an integer, and text writes a string.
void WriteVariant(JsonWriter& out, const Variant& v) {
  struct V {
    JsonWriter& out;
    void operator()(std::monostate) const { out.Null(); }
    void operator()(std::int16_t x) const { out.Int(x); }
    void operator()(std::int32_t x) const { out.Int(x); }
    void operator()(std::int64_t x) const { out.Int(x); }
    // A float shows as the double its shortest text spells, as in VariantJson.
    void operator()(float x) const { out.Double(std::stod(Variant(x).AsText())); }
    void operator()(double x) const { out.Double(x); }
    void operator()(const std::string& s) const { out.String(s); }
  };
  std::visit(V{out}, v.storage());
}

// Writes only the indexes whose flag is nonzero, in ascending key order. For example, {0:1, 3:0,
// 5:2} gives [0,5]. An empty or all-zero map gives [], not null.
void FlagList(JsonWriter& out, const FlagMap& flags) {
  out.BeginArray();
  for (const auto& [index, flag] : flags) {
    if (flag != 0) out.Int(index);
  }
  out.EndArray();
}

// Null means the set is missing or was never touched. A touched set with no nonzero flags writes
// [] instead, so the two cases stay distinguishable.
void Flags(JsonWriter& out, const FlagSet* set) {
  if (set == nullptr || !set->touched) out.Null();
  else FlagList(out, set->flags);
}

// A null reference writes null. This module's own ItemRef gives its stored name(). Any other
// implementation is asked through the interface's Name().
void RefName(JsonWriter& out, const Ptr<hostmodel::DDItemRef>& ref) {
  if (!ref) out.Null();
  else if (auto* own = dynamic_cast<const ItemRef*>(ref.get())) out.String(own->name());
  else out.String(ref->Name());
}

void ActionList(JsonWriter& out, const Ptr<hostmodel::DDRefList>& list) {
  if (!list) {
    out.Null();
    return;
  }
  out.BeginArray();
  // This module's RefList is walked through its refs vector. Other implementations are read by
  // Count() and Item(i). Both keep the list's order, and a null element becomes null through
  // RefName.
  if (auto* own = dynamic_cast<const RefList*>(list.get())) {
    for (const auto& ref : own->refs) RefName(out, ref);
  } else {
    for (std::int32_t i = 0; i < list->Count(); ++i) RefName(out, list->Item(i));
  }
  out.EndArray();
}

// Each key is an integer index passed to Key, in ascending map order, followed by its variant
// value.
void LimitMap(JsonWriter& out, const std::map<std::int32_t, Variant>& limits) {
  out.BeginObject();
  for (const auto& [index, value] : limits) {
    out.Key(index);
    WriteVariant(out, value);
  }
  out.EndObject();
}

// Anything other than this module's StatusClass, including a null pointer, writes null for the
// whole status class.
void StatusClassJson(JsonWriter& out, const Ptr<hostmodel::DDStatusClass>& s) {
  auto* status = dynamic_cast<StatusClass*>(s.get());
  if (status == nullptr) {
    out.Null();
    return;
  }
  out.BeginObject().Key("flags");
  FlagList(out, status->flags.flags);
  out.Key("output_classes");
  // output_classes is null unless outputs is an OutputClassList. Each entry is static_cast, so
  // every entry must really be an OutputClass.
  if (auto* list = dynamic_cast<OutputClassList*>(status->outputs.get())) {
    out.BeginArray();
    for (const auto& e : list->entries) {
      auto* oc = static_cast<OutputClass*>(e.get());
      out.BeginObject().Member("kind", oc->kind).Key("flags").BeginArray();
      // Always writes exactly two flags, for indexes 0 and 1. A missing index gives null rather
      // than false, so {1:0} gives [null, false].
      for (std::int32_t i = 0; i <= 1; ++i) {
        auto it = oc->flags.find(i);
        if (it == oc->flags.end()) out.Null();
        else out.Bool(it->second != 0);
      }
      out.EndArray().EndObject();
    }
    out.EndArray();
  } else {
    out.Null();
  }
  out.EndObject();
}

// Null unless the variable's spec is a TypeSpec. "fresh" is taken from the variable itself, not
// from the spec.
void TypeJson(JsonWriter& out, const Variable& v) {
  auto* spec = dynamic_cast<const TypeSpec*>(v.spec.get());
  if (spec == nullptr) {
    out.Null();
    return;
  }
  out.BeginObject()
      .Member("fresh", v.fresh)
      .Member("code", spec->code)
      .Member("size", spec->size)
      .Key("scaling");
  if (spec->scaling) WriteVariant(out, *spec->scaling);
  else out.Null();
  out.Member("display_format", spec->display_format)
      .Member("edit_format", spec->edit_format)
      .Member("arith_option", spec->arith_option)
      .Key("min");
  LimitMap(out, spec->min);
  out.Key("max");
  LimitMap(out, spec->max);
  out.Member("enum_bound", spec->enum_bound).Key("enum").BeginArray();
  // Enums are written in map key order. An entry without its own value falls back to its key; for
  // example, key 3 with an unset value writes 3.
  for (const auto& [value, e] : spec->enums) {
    auto* entry = static_cast<EnumValue*>(e.get());
    out.BeginObject()
        .Member("value", entry->value.value_or(value))
        .Member("description", entry->description)
        .Member("help", entry->help)
        .EndObject();
  }
  out.EndArray().Member("bit_enum_bound", spec->bit_enum_bound).Key("bit_enum").BeginArray();
  // Bit enums also fall back to the map's key, here the mask, when the entry's own value is unset.
  for (const auto& [mask, e] : spec->bit_enums) {
    auto* entry = static_cast<BitEnumValue*>(e.get());
    out.BeginObject()
        .Member("value", entry->value.value_or(mask))
        .Member("description", entry->description)
        .Member("help", entry->help)
        .Key("action");
    RefName(out, entry->action);
    out.Key("class");
    // Any FlagSet writes its list here, whether or not it is touched, so an untouched empty set
    // gives [] where Flags would give null.
    if (auto* fs = dynamic_cast<FlagSet*>(entry->klass.get())) FlagList(out, fs->flags);
    else out.Null();
    out.Key("status_class");
    StatusClassJson(out, entry->status);
    out.EndObject();
  }
  out.EndArray().EndObject();
}

// Null unless the list is a DataItemList. Each element is static_cast to DataItem.
void DataItemsJson(JsonWriter& out, const Ptr<hostmodel::DDDataItemList>& l) {
  auto* list = dynamic_cast<DataItemList*>(l.get());
  if (list == nullptr) {
    out.Null();
    return;
  }
  out.BeginArray();
  for (const auto& d : list->items) {
    auto* item = static_cast<DataItem*>(d.get());
    out.BeginObject().Member("kind", item->kind).Key("ref");
    RefName(out, item->ref);
    out.Member("mask", item->mask).Key("info");
    OptBool(out, item->info);
    out.Key("index");
    OptBool(out, item->index);
    out.Key("constant");
    if (item->constant) WriteVariant(out, *item->constant);
    else out.Null();
    out.EndObject();
  }
  out.EndArray();
}

// Opens the item's object and leaves it open for the caller's fields. Each Write function closes
// it with EndObject. item_kind is passed in by each caller: 0, 1, 2, 4, 8 or 9.
void Head(JsonWriter& out, const std::string& name, std::string_view kind, int item_kind) {
  out.BeginObject().Member("name", name).Member("kind", kind).Member("item_kind", item_kind);
}

// "validity" comes from the attributes object. "validity_rule" comes from the separate object in
// which validity was computed alone.
void WriteVariable(JsonWriter& out, const std::string& name, const Variable& v, const Variable& validity) {
  Head(out, name, "variable", 0);
  out.Key("validity");
  OptBool(out, v.validity);
  out.Key("validity_rule");
  OptBool(out, validity.validity);
  out.Member("label", v.label).Member("help", v.help).Key("class");
  Flags(out, v.klass.get());
  out.Key("handling");
  // An empty map gives null. Otherwise index 1 is read and index 0 is write, each true only when
  // present and nonzero, so {1:1} gives read true, write false.
  if (v.handling.empty()) {
    out.Null();
  } else {
    auto flag = [&](std::int32_t i) {
      auto it = v.handling.find(i);
      return it != v.handling.end() && it->second != 0;
    };
    out.BeginObject().Member("read", flag(1)).Member("write", flag(0)).EndObject();
  }
  out.Key("type");
  TypeJson(out, v);
  out.Key("post_edit");
  ActionList(out, v.post_edit);
  out.Key("post_read");
  ActionList(out, v.post_read);
  out.Key("post_write");
  ActionList(out, v.post_write);
  out.Member("constant_unit", v.constant_unit).EndObject();
}

// Transactions are written in list order, each with its request and reply lists. response_codes is
// null unless it is a ResponseCodeList.
void WriteCommand(JsonWriter& out, const std::string& name, const Command& cmd) {
  Head(out, name, "command", 1);
  out.Member("number", cmd.number).Member("operation", cmd.operation).Key("transactions").BeginArray();
  for (const auto& t : cmd.transactions->items) {
    auto* tr = static_cast<Transaction*>(t.get());
    out.BeginObject().Member("number", tr->number).Key("request");
    DataItemsJson(out, tr->request);
    out.Key("reply");
    DataItemsJson(out, tr->reply);
    out.EndObject();
  }
  out.EndArray().Key("response_codes");
  if (auto* list = dynamic_cast<ResponseCodeList*>(cmd.response_codes.get())) {
    out.BeginArray();
    for (const auto& c : list->items) {
      auto* rc = static_cast<ResponseCode*>(c.get());
      out.BeginObject()
          .Member("value", rc->value)
          .Member("type", rc->type)
          .Member("description", rc->description)
          .Member("help", rc->help)
          .EndObject();
    }
    out.EndArray();
  } else {
    out.Null();
  }
  out.EndObject();
}

void WriteMenu(JsonWriter& out, const std::string& name, const Menu& menu) {
  Head(out, name, "menu", 2);
  out.Member("label", menu.label).Key("entries");
  if (auto* list = dynamic_cast<MenuItemList*>(menu.items.get())) {
    out.BeginArray();
    for (const auto& p : list->paths) {
      auto* path = static_cast<RefPath*>(p.get());
      // Every entry of this module is a path of one reference.
      out.BeginObject();
      // An empty path, or a null first reference, writes null for both kind and name, so the keys
      // are still present.
      if (!path->refs.empty() && path->refs.front()) {
        const auto& ref = path->refs.front();
        out.Member("kind", static_cast<int>(ref->Kind())).Key("name");
        RefName(out, ref);
      } else {
        out.Key("kind").Null().Key("name").Null();
      }
      out.Key("flags");
      FlagList(out, path->flags);
      out.EndObject();
    }
    out.EndArray();
  } else {
    out.Null();
  }
  out.EndObject();
}

// Only the validity from the separately computed object is written. The attributes object's own
// validity is not part of a method's entry.
void WriteMethod(JsonWriter& out, const std::string& name, const Method& m, const Method& validity) {
  Head(out, name, "method", 4);
  out.Member("label", m.label).Member("help", m.help).Key("class");
  Flags(out, m.klass.get());
  out.Key("validity_rule");
  OptBool(out, validity.validity);
  out.EndObject();
}

// elements is null unless it is an ArrayElementList. Elements are written in list order with their
// index, referenced name and texts.
void WriteArray(JsonWriter& out, const std::string& name, const Array& array) {
  Head(out, name, "array", 8);
  out.Key("elements");
  if (auto* list = dynamic_cast<ArrayElementList*>(array.elements.get())) {
    out.BeginArray();
    for (const auto& e : list->items) {
      auto* el = static_cast<ArrayElement*>(e.get());
      out.BeginObject().Member("index", el->index).Key("ref");
      RefName(out, el->ref);
      out.Member("description", el->description).Member("help", el->help).EndObject();
    }
    out.EndArray();
  } else {
    out.Null();
  }
  out.EndObject();
}

void WriteCollection(JsonWriter& out, const std::string& name, const Collection& collection) {
  Head(out, name, "collection", 9);
  out.Member("label", collection.label).Key("members");
  if (auto* list = dynamic_cast<CollectionMemberList*>(collection.members.get())) {
    out.BeginArray();
    for (const auto& m : list->items) {
      auto* member = static_cast<CollectionMember*>(m.get());
      out.BeginObject().Member("name", member->name).Key("ref");
      RefName(out, member->ref);
      out.Key("ref_kind");
      // ref_kind mirrors ref: null when there is no reference, otherwise the reference's Kind() as
      // an integer.
      if (member->ref) out.Int(static_cast<int>(member->ref->Kind()));
      else out.Null();
      out.Member("description", member->description).Member("help", member->help).EndObject();
    }
    out.EndArray();
  } else {
    out.Null();
  }
  out.EndObject();
}

}  // namespace

// Items are written one by one as ForEachComputedItem hands them over, so no tree is built. The
// error log is written after all items, so it includes errors raised while computing them.
// c.validity is dereferenced only for variables and methods, the two kinds that carry one.
void WriteDescribe(Host& host, const std::vector<std::string>& only, JsonWriter& out) {
  out.BeginObject().Key("items").BeginArray();
  ForEachComputedItem(host, only, [&](const ComputedItem& c) {
    switch (c.kind) {
      case ItemKind::Variable:
        WriteVariable(out, c.name, static_cast<const Variable&>(*c.attrs),
                      static_cast<const Variable&>(*c.validity));
        break;
      case ItemKind::Command: WriteCommand(out, c.name, static_cast<const Command&>(*c.attrs)); break;
      case ItemKind::Menu: WriteMenu(out, c.name, static_cast<const Menu&>(*c.attrs)); break;
      case ItemKind::Method:
        WriteMethod(out, c.name, static_cast<const Method&>(*c.attrs), static_cast<const Method&>(*c.validity));
        break;
      case ItemKind::Array: WriteArray(out, c.name, static_cast<const Array&>(*c.attrs)); break;
      case ItemKind::Collection:
        WriteCollection(out, c.name, static_cast<const Collection&>(*c.attrs));
        break;
    }
  });
  out.EndArray().Key("error_log").BeginArray();
  for (const auto& text : host.errors().texts) out.String(text);
  out.EndArray().EndObject();
}

// Flush comes before the newline, so everything the writer still holds reaches the stream ahead of
// it.
void PrintDescribe(Host& host, const std::vector<std::string>& only, std::ostream& out) {
  JsonWriter writer(&out);
  WriteDescribe(host, only, writer);
  writer.Flush();
  out << '\n';
}

}  // namespace host
