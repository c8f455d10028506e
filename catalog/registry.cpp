/*
 * Adds every item named in the catalog's name lists to the host's component model, one function
 * per kind. Each item is made by the model's factory, given a new reference that carries its name
 * and kind, and added to the model's item list in the order of its names array. Commands also put
 * that reference into the caller's command list.
 */
#include "catalog/registry.h"

namespace quendal::catalog {
namespace {

using hostmodel::ItemKind;
using hostmodel::Ptr;

Ptr<hostmodel::DDItemRef> NewRef(hostmodel::ComponentModel& model, std::string_view name,
                                 ItemKind kind) {
  auto ref = model.Factory().NewItemRef();
  // The host takes its own std::string, so each reference gets a copy of the name.
  ref->Set(std::string(name), kind);
  return ref;
}

// The shared step that registers one variable.
void RegisterVariable(hostmodel::ComponentModel& model, std::string_view name) {
  auto item = model.Factory().NewVariable();
  auto ref = NewRef(model, name, ItemKind::Variable);
  item->SetRef(ref);
  model.Items()->Add(item->AsItem());
}

// The other kinds repeat the same steps with their own object.
template <class NewFn, std::size_t N>
void RegisterAll(hostmodel::ComponentModel& model, const std::array<std::string_view, N>& names,
                 ItemKind kind, NewFn make) {
  // The names array's order is the registration order, which the dispatch tables check themselves
  // against.
  for (std::string_view name : names) {
    // `make` gets the factory and returns the new object; that object must offer SetRef and
    // AsItem.
    auto item = make(model.Factory());
    auto ref = NewRef(model, name, kind);
    item->SetRef(ref);
    model.Items()->Add(item->AsItem());
  }
}

}  // namespace

void RegisterVariables(hostmodel::ComponentModel& model) {
  for (std::string_view name : kVariableNames) RegisterVariable(model, name);
}

void RegisterCommands(hostmodel::ComponentModel& model, hostmodel::DDRefList& commands) {
  for (std::string_view name : kCommandNames) {
    auto item = model.Factory().NewCommand();
    auto ref = NewRef(model, name, ItemKind::Command);
    commands.Add(ref, 0, 0);  // the same reference serves the list and the command
    item->SetRef(ref);
    model.Items()->Add(item->AsItem());
  }
}

void RegisterMenus(hostmodel::ComponentModel& model) {
  // A generic lambda lets the one template serve every factory method.
  RegisterAll(model, kMenuNames, ItemKind::Menu, [](auto& f) { return f.NewMenu(); });
}

void RegisterMethods(hostmodel::ComponentModel& model) {
  RegisterAll(model, kMethodNames, ItemKind::Method, [](auto& f) { return f.NewMethod(); });
}

void RegisterArrays(hostmodel::ComponentModel& model) {
  RegisterAll(model, kArrayNames, ItemKind::Array, [](auto& f) { return f.NewArray(); });
}

void RegisterCollections(hostmodel::ComponentModel& model) {
  RegisterAll(model, kCollectionNames, ItemKind::Collection,
              [](auto& f) { return f.NewCollection(); });
}

}  // namespace quendal::catalog
