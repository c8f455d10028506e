#pragma once
// What the benchmarks of the module's work compare it with: the host calls
// one computation made, replayed on the host directly. The lookups go
// through a kernel that notes them; what the module set is read back from
// the host objects it filled (every host object keeps what was set on it).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

namespace bench {

using hostmodel::Ptr;

// The module on a host, initialised.
struct Loaded {
  std::unique_ptr<host::LoadedModule> module = host::LoadedModule::Load(QUENDAL_MODULE_PATH);
  std::unique_ptr<host::Host> host = [this] {
    auto h = std::make_unique<host::Host>(*module);
    h->Initialize();
    return h;
  }();
};

// The names of the registered items of one kind, in registration order.
inline std::vector<std::string> NamesOf(host::Host& h, hostmodel::ItemKind kind) {
  std::vector<std::string> names;
  for (const auto& item : h.registry().items) {
    if (item->ref && item->ref->Kind() == kind) names.push_back(item->name());
  }
  return names;
}

// A fresh object for one item, as the host makes it before a computation.
template <class T>
Ptr<T> Fresh(const std::string& name, hostmodel::ItemKind kind) {
  auto obj = std::make_shared<T>();
  auto ref = std::make_shared<host::ItemRef>();
  ref->Set(name, kind);
  obj->SetRef(ref);
  return obj;
}

// Passes lookups on to the host and notes them.
class RecordingKernel final : public hostmodel::Kernel {
 public:
  struct ElementLookup {
    std::string array;
    host::Variant index;
  };
  explicit RecordingKernel(host::Host& h) : h_(h) {}
  Ptr<hostmodel::DDVariable> GetVariable(Ptr<hostmodel::DDItemRef> ref) override {
    variables.push_back(ref->Name());
    return h_.GetVariable(ref);
  }
  Ptr<hostmodel::DDArray> GetArray(Ptr<hostmodel::DDItemRef> ref) override {
    arrays.push_back(ref->Name());
    return h_.GetArray(ref);
  }
  Ptr<hostmodel::DDItem> GetArrayElement(Ptr<hostmodel::DDArray> a, const host::Variant& i) override {
    auto* array = dynamic_cast<host::Array*>(a.get());
    elements.push_back({array ? array->name() : std::string(), i});
    return h_.GetArrayElement(a, i);
  }
  Ptr<hostmodel::DDMethod> GetMethod(Ptr<hostmodel::DDItemRef> ref) override {
    methods.push_back(ref->Name());
    return h_.GetMethod(ref);
  }
  std::vector<std::string> variables, arrays, methods;
  std::vector<ElementLookup> elements;

 private:
  host::Host& h_;
};

// The lookups of one computation, made again on the host: each through a
// reference the host makes, as the module hands one in.
struct Lookups {
  std::vector<std::string> variables, arrays, methods;
  std::vector<RecordingKernel::ElementLookup> elements;

  explicit Lookups(RecordingKernel&& k)
      : variables(std::move(k.variables)),
        arrays(std::move(k.arrays)),
        methods(std::move(k.methods)),
        elements(std::move(k.elements)) {}
  std::size_t size() const { return variables.size() + arrays.size() + methods.size() + elements.size(); }

  void Replay(host::Host& h) const {
    auto& f = h.factory();
    auto ref = [&f](const std::string& name, hostmodel::ItemKind kind) {
      auto r = f.NewItemRef();
      r->Set(name, kind);
      return r;
    };
    for (const auto& name : variables) {
      benchmark::DoNotOptimize(h.GetVariable(ref(name, hostmodel::ItemKind::Variable))->Value());
    }
    for (const auto& name : arrays) benchmark::DoNotOptimize(h.GetArray(ref(name, hostmodel::ItemKind::Array)));
    for (const auto& name : methods) benchmark::DoNotOptimize(h.GetMethod(ref(name, hostmodel::ItemKind::Method)));
    for (const auto& e : elements) {
      // The array object the module looked up first (counted above).
      auto array = h.registry().Find(e.array, hostmodel::ItemKind::Array)->AsArray();
      benchmark::DoNotOptimize(h.GetArrayElement(array, e.index));
    }
  }
};

// Items per second, and the heap allocations of one item.
inline void PerItem(benchmark::State& state, std::size_t items, std::size_t allocations) {
  const auto done = static_cast<double>(state.iterations()) * static_cast<double>(items);
  state.SetItemsProcessed(static_cast<std::int64_t>(done));
  state.counters["allocs_per_item"] = static_cast<double>(allocations) / done;
}

// A reference made and set by the host, as the module makes each one.
inline Ptr<hostmodel::DDItemRef> CopyRef(hostmodel::ObjectFactory& f, const Ptr<hostmodel::DDItemRef>& from) {
  if (!from) return nullptr;
  auto* own = static_cast<const host::ItemRef*>(from.get());
  auto ref = f.NewItemRef();
  ref->Set(own->name(), own->Kind());
  return ref;
}

}  // namespace bench
