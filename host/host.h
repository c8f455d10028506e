#pragma once
// The reference host: the whole host item model in memory (registry,
// values, error log), the module loaded through its exports, and the
// operations that drive it.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/link.h"
#include "host/module_loader.h"
#include "host/objects.h"

namespace host {

class Registry final : public hostmodel::DDItemContainer {
 public:
  void Add(Ptr<hostmodel::DDItem> item) override;
  Ptr<hostmodel::DDItem> Find(Ptr<hostmodel::DDItemRef> ref) override;
  // The item registered last under this name and kind, or nullptr.
  Ptr<Item> Find(std::string_view name, ItemKind kind) const;
  // Every item handed to Add, in the order it came.
  std::vector<Ptr<Item>> items;

 private:
  // Looked up by name without building a key string.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using ByName = std::unordered_map<std::string, Ptr<Item>, NameHash, std::equal_to<>>;
  // One table per item kind (kinds are 0 to 9).
  std::array<ByName, 10> by_kind_;
};

class ErrorTexts final : public hostmodel::DDErrorLog {
 public:
  void Report(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

using MethodContextProvider = std::function<Ptr<hostmodel::DDMethodContext>(
    Ptr<hostmodel::DDMethod> method, const std::string& name)>;

class Host final : public hostmodel::Kernel, public hostmodel::ComponentModel {
 public:
  explicit Host(LoadedModule& module);

  // Runs the eight Init operations, in the host's order, on this model.
  void Initialize();

  LoadedModule& module() { return module_; }
  hostmodel::IDDDataModel& dd() { return module_.data_model(); }
  Registry& registry() { return *registry_; }
  ErrorTexts& errors() { return *errors_; }
  host::Factory& factory() { return factory_; }
  RefList& command_list() { return *commands_; }
  RefList& relation_list() { return *relations_; }

  // Host variables and their values.
  Ptr<Variable> FindVariable(std::string_view name) const;
  Ptr<Variable> VariableOrThrow(std::string_view name) const;
  void SetValue(std::string_view name, Variant value);
  Variant GetValue(std::string_view name) const;

  // Computes an item once on a fresh object made for it.
  Ptr<Variable> ComputeVariable(const std::string& name);
  Ptr<Variable> ComputeVariableValidity(const std::string& name);
  Ptr<Command> ComputeCommand(const std::string& name);
  Ptr<Menu> ComputeMenu(const std::string& name);
  Ptr<Method> ComputeMethod(const std::string& name);
  Ptr<Method> ComputeMethodValidity(const std::string& name);
  Ptr<Array> ComputeArray(const std::string& name);
  Ptr<Collection> ComputeCollection(const std::string& name);

  // A registered variable's attributes as the module computed them into the
  // variable itself, once, the first time anyone asked: where the type and
  // the action lists are read, which do not change while the module is
  // loaded. A variable the host registered without that computation gets a
  // fresh one.
  Ptr<const Variable> StandingAttributes(Variable& variable);

  // The link commands go through (none until a device is connected).
  void SetCommandLink(std::shared_ptr<CommandLink> link) { link_ = std::move(link); }
  CommandLink* command_link() { return link_.get(); }
  const std::shared_ptr<CommandLink>& shared_command_link() const { return link_; }

  // Who hands out method contexts (the method runtime).
  void SetMethodContextProvider(MethodContextProvider provider) { provider_ = std::move(provider); }

  // Kernel
  Ptr<hostmodel::DDVariable> GetVariable(Ptr<hostmodel::DDItemRef> ref) override;
  Ptr<hostmodel::DDArray> GetArray(Ptr<hostmodel::DDItemRef> ref) override;
  Ptr<hostmodel::DDItem> GetArrayElement(Ptr<hostmodel::DDArray> array,
                                         const Variant& index) override;
  Ptr<hostmodel::DDMethod> GetMethod(Ptr<hostmodel::DDItemRef> ref) override;

  // ComponentModel
  Ptr<hostmodel::DDItemContainer> Items() override { return registry_; }
  Ptr<hostmodel::DDErrorLog> ErrorLog() override { return errors_; }
  Ptr<hostmodel::DDMethodContext> GetMethodContext(Ptr<hostmodel::DDMethod> method,
                                                   const std::string& name) override;
  hostmodel::ObjectFactory& Factory() override { return factory_; }

 private:
  template <class T>
  Ptr<T> Fresh(const std::string& name, ItemKind kind);
  void ComputeRegisteredVariable(Variable& variable);

  LoadedModule& module_;
  host::Factory factory_;
  Ptr<Registry> registry_ = std::make_shared<Registry>();
  Ptr<ErrorTexts> errors_ = std::make_shared<ErrorTexts>();
  Ptr<RefList> commands_ = std::make_shared<RefList>();
  Ptr<RefList> relations_ = std::make_shared<RefList>();
  MethodContextProvider provider_;
  std::shared_ptr<CommandLink> link_;
};

// Reads a command-line value: a JSON number or JSON string when it parses as
// one, otherwise the plain text.
Variant ParseValue(std::string_view text);

}  // namespace host
