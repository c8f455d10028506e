/*
 * Keeps the host's items and answers the module's lookups. Items the module adds during Initialize
 * go into the Registry, which keeps one name table per kind. Initialize then gives each registered
 * Variable a hook that has the module compute its attributes into that variable on demand. The
 * Compute* operations build a fresh, unregistered object that carries its own reference and let
 * the module fill it. Array element lookups compute the array once, keep a map from index to list
 * position, and resolve the chosen element's reference through the registry. ParseValue turns
 * command-line text into a Variant.
 */
#include "host/host.h"

#include <nlohmann/json.hpp>

namespace host {

// Rejects an item that is not this host's Item, has no reference, or has a kind past the ten
// tables. A later item with the same name and kind replaces the earlier one in its table, but both
// stay in `items`.
void Registry::Add(Ptr<hostmodel::DDItem> item) {
  auto own = std::dynamic_pointer_cast<Item>(item);
  if (!own) throw HostError("registry: not an item of this host");
  auto ref = own->Ref();
  if (!ref) throw HostError("registry: item without reference");
  const auto kind = static_cast<std::size_t>(ref->Kind());
  if (kind >= by_kind_.size()) throw HostError("registry: unknown item kind");
  by_kind_[kind][ref->Name()] = own;
  items.push_back(std::move(own));
}

// A null reference finds nothing rather than throwing.
Ptr<hostmodel::DDItem> Registry::Find(Ptr<hostmodel::DDItemRef> ref) {
  if (!ref) return nullptr;
  // The host's own references lend their name; others hand out a copy.
  if (const auto* own = dynamic_cast<const ItemRef*>(ref.get())) return Find(own->name(), own->Kind());
  return Find(ref->Name(), ref->Kind());
}

// Unlike Add, a kind out of range gives nullptr instead of throwing. NameHash together with
// std::equal_to<> lets the string_view be looked up without building a std::string.
Ptr<Item> Registry::Find(std::string_view name, ItemKind kind) const {
  const auto k = static_cast<std::size_t>(kind);
  if (k >= by_kind_.size()) return nullptr;
  auto it = by_kind_[k].find(name);
  return it == by_kind_[k].end() ? nullptr : it->second;
}

Host::Host(LoadedModule& module) : module_(module) {}

// Each Init call gets this host and the two reference lists to fill. Only variables registered by
// these calls get the attribute hook.
void Host::Initialize() {
  auto& dd = module_.data_model();
  dd.InitVariables(*this, *commands_, *relations_);
  dd.InitCommands(*this, *commands_, *relations_);
  dd.InitMenus(*this, *commands_, *relations_);
  dd.InitMethods(*this, *commands_, *relations_);
  dd.InitArrays(*this, *commands_, *relations_);
  dd.InitCollections(*this, *commands_, *relations_);
  dd.InitEditDisplays(*this, *commands_, *relations_);
  dd.InitRelations(*this, *commands_, *relations_);
  for (const auto& item : registry_->items) {
    if (auto v = std::dynamic_pointer_cast<Variable>(item)) {
      // The hook holds a raw pointer to this host, so it must not run after the host is destroyed.
      v->compute_attributes = [this](Variable& var) { ComputeRegisteredVariable(var); };
    }
  }
}

// The module computes into the registered variable itself rather than a copy. shared_from_this
// needs the variable to be owned by a shared_ptr, which holds for every item the registry keeps.
void Host::ComputeRegisteredVariable(Variable& variable) {
  Ptr<hostmodel::DDVariable> obj = variable.shared_from_this();
  module_.data_model().ComputeVarAttrs(*this, *this, variable.name(), obj);
}

// Returns the registered variable itself, filled through its hook the first time. A variable
// without the hook gets a new unregistered object, computed again on each call.
Ptr<const Variable> Host::StandingAttributes(Variable& variable) {
  if (!variable.compute_attributes) return ComputeVariable(variable.name());
  variable.TypeSpec();  // computes them the first time
  return variable.shared_from_this();
}

Ptr<Variable> Host::FindVariable(std::string_view name) const {
  return std::static_pointer_cast<Variable>(registry_->Find(name, ItemKind::Variable));
}

Ptr<Variable> Host::VariableOrThrow(std::string_view name) const {
  auto v = FindVariable(name);
  if (!v) throw HostError("unknown variable: " + std::string(name));
  return v;
}

// Throws HostError for an unknown name. The new value replaces the old one in place, so every
// holder of that variable sees it.
void Host::SetValue(std::string_view name, Variant value) {
  VariableOrThrow(name)->value = std::move(value);
}

Variant Host::GetValue(std::string_view name) const { return VariableOrThrow(name)->value; }

template <class T>
Ptr<T> Host::Fresh(const std::string& name, ItemKind kind) {
  // Not added to the registry, so name lookups and GetVariable never see this object.
  auto obj = std::make_shared<T>();
  auto ref = std::make_shared<ItemRef>();
  ref->Set(name, kind);
  obj->SetRef(ref);
  return obj;
}

Ptr<Variable> Host::ComputeVariable(const std::string& name) {
  auto fresh = Fresh<Variable>(name, ItemKind::Variable);
  Ptr<hostmodel::DDVariable> obj = fresh;
  module_.data_model().ComputeVarAttrs(*this, *this, name, obj);
  return fresh;
}

Ptr<Variable> Host::ComputeVariableValidity(const std::string& name) {
  auto fresh = Fresh<Variable>(name, ItemKind::Variable);
  Ptr<hostmodel::DDVariable> obj = fresh;
  module_.data_model().ComputeVarValidity(*this, *this, name, obj);
  return fresh;
}

Ptr<Command> Host::ComputeCommand(const std::string& name) {
  auto fresh = Fresh<Command>(name, ItemKind::Command);
  Ptr<hostmodel::DDCommand> obj = fresh;
  module_.data_model().ComputeCmdAttrs(*this, *this, name, obj);
  return fresh;
}

Ptr<Menu> Host::ComputeMenu(const std::string& name) {
  auto fresh = Fresh<Menu>(name, ItemKind::Menu);
  Ptr<hostmodel::DDMenu> obj = fresh;
  module_.data_model().ComputeMenuAttrs(*this, *this, name, obj);
  return fresh;
}

Ptr<Method> Host::ComputeMethod(const std::string& name) {
  auto fresh = Fresh<Method>(name, ItemKind::Method);
  Ptr<hostmodel::DDMethod> obj = fresh;
  module_.data_model().ComputeMethodAttrs(*this, *this, name, obj);
  return fresh;
}

Ptr<Method> Host::ComputeMethodValidity(const std::string& name) {
  auto fresh = Fresh<Method>(name, ItemKind::Method);
  Ptr<hostmodel::DDMethod> obj = fresh;
  module_.data_model().ComputeMethodValidity(*this, *this, name, obj);
  return fresh;
}

Ptr<Array> Host::ComputeArray(const std::string& name) {
  auto fresh = Fresh<Array>(name, ItemKind::Array);
  Ptr<hostmodel::DDArray> obj = fresh;
  module_.data_model().ComputeArrayAttrs(*this, *this, name, obj);
  return fresh;
}

Ptr<Collection> Host::ComputeCollection(const std::string& name) {
  auto fresh = Fresh<Collection>(name, ItemKind::Collection);
  Ptr<hostmodel::DDCollection> obj = fresh;
  module_.data_model().ComputeCollectionAttrs(*this, *this, name, obj);
  return fresh;
}

// An unknown name throws here, while GetMethod returns nullptr for one.
Ptr<hostmodel::DDVariable> Host::GetVariable(Ptr<hostmodel::DDItemRef> ref) {
  if (!ref) throw HostError("GetVariable without reference");
  return VariableOrThrow(ref->Name());
}

Ptr<hostmodel::DDArray> Host::GetArray(Ptr<hostmodel::DDItemRef> ref) {
  if (!ref) throw HostError("GetArray without reference");
  auto item = registry_->Find(ref->Name(), ItemKind::Array);
  if (!item) throw HostError("unknown array: " + ref->Name());
  return item->AsArray();
}

Ptr<hostmodel::DDItem> Host::GetArrayElement(Ptr<hostmodel::DDArray> array, const Variant& index) {
  auto own = std::dynamic_pointer_cast<Array>(array);
  if (!own) throw HostError("GetArrayElement: not an array of this host");
  if (!own->attributes_computed) {
    // Marked only once the module has filled it: a failed computation is
    // tried again by the next lookup instead of leaving a partial list.
    Ptr<hostmodel::DDArray> obj = own;
    module_.data_model().ComputeArrayAttrs(*this, *this, own->name(), obj);
    own->attributes_computed = true;
  }
  // A dynamic_cast of a null pointer gives null too, so an array without elements, or with some
  // other kind of list, yields nullptr.
  const auto* list = dynamic_cast<const ArrayElementList*>(own->elements.get());
  if (!list) return nullptr;
  const std::int64_t wanted = index.AsInt();
  const auto element = [&](std::size_t at) { return static_cast<const ArrayElement*>(list->items[at].get()); };
  // The element at `at` when it is the one asked for.
  const auto asked = [&](std::size_t at) {
    const auto* e = element(at);
    // An element counts only when it has an index equal to the wanted value and a reference to
    // resolve.
    return e && e->index && *e->index == wanted && e->ref ? e : nullptr;
  };
  // The map is rebuilt only when `elements` points to another list object than the one last
  // indexed. Changes made inside the same list are caught by the checks that follow. Example:
  // indexes 1, 3 and 5 at positions 0, 1 and 2 give the map {1→0, 3→1, 5→2}.
  if (own->indexed != list) {
    own->positions.clear();
    for (std::size_t at = 0; at < list->items.size(); ++at) {
      if (element(at) && element(at)->index) own->positions.emplace(*element(at)->index, at);
    }
    own->indexed = list;
  }
  // What the positions say is checked against the element itself; where
  // they say nothing, or something no longer true, the list is searched.
  if (auto it = own->positions.find(wanted); it != own->positions.end()) {
    // Asking for 3 gives position 1, which is confirmed and resolved through the registry. A
    // reference naming no registered item still yields nullptr.
    if (const auto* e = asked(it->second)) return registry_->Find(e->ref);
  }
  // Reached when the index is not in the map, or its position no longer holds it. Asking for 4 in
  // the example scans all three elements and returns nullptr.
  for (std::size_t at = 0; at < list->items.size(); ++at) {
    if (const auto* e = asked(at)) return registry_->Find(e->ref);
  }
  return nullptr;
}

Ptr<hostmodel::DDMethod> Host::GetMethod(Ptr<hostmodel::DDItemRef> ref) {
  if (!ref) throw HostError("GetMethod without reference");
  auto item = registry_->Find(ref->Name(), ItemKind::Method);
  return item ? item->AsMethod() : nullptr;
}

Ptr<hostmodel::DDMethodContext> Host::GetMethodContext(Ptr<hostmodel::DDMethod> method,
                                                       const std::string& name) {
  // Throws until SetMethodContextProvider has been called.
  if (!provider_) throw HostError("no method runtime in this host");
  return provider_(std::move(method), name);
}

Variant ParseValue(std::string_view text) {
  // Without exceptions, bad JSON becomes a discarded value that matches none of the checks below
  // and so falls through to plain text.
  auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_number_integer()) return Variant(json.get<std::int64_t>());
  if (json.is_number_unsigned()) return Variant(static_cast<std::int64_t>(json.get<std::uint64_t>()));
  if (json.is_number_float()) return Variant(json.get<double>());
  if (json.is_string()) return Variant(json.get<std::string>());
  // Booleans, null, objects, arrays and unparseable input all stay text. For example "true"
  // becomes the string "true", "1.5" becomes a double and "\"abc\"" becomes abc.
  return Variant(std::string(text));
}

}  // namespace host
