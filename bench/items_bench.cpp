// The module's work above the host calls it must make, for menus, methods,
// commands, arrays and collections: every item of a kind computed through
// the module, against the same host calls made by the host directly (the
// same lookups, the same objects made and the same values set on them, read
// back from what the module left). The ratio is what the module's tables,
// rules and dispatch cost above the host's own share.
#include <map>

#include "bench/allocations.h"
#include "bench/host_calls.h"

namespace {

using bench::CopyRef;
using bench::Fresh;
using bench::Lookups;
using bench::RecordingKernel;
using hostmodel::ItemKind;
using hostmodel::Ptr;

// A single module and host per process, made on the first call, so that both benchmarks of a kind
// run against the same host and the same registry.
bench::Loaded& Shared() {
  static bench::Loaded loaded;
  return loaded;
}

// Sets each flag of the map on the target with its on or off value, in the map's order.
void CopyFlags(const host::FlagMap& from, host::FlagSet& to) {
  for (const auto& [i, on] : from) to.SetFlag(i, on);
}

// ---- one kind each: how the module computes it, how the host replays it ----

struct MenuKind {
  using Object = host::Menu;
  static constexpr ItemKind kKind = ItemKind::Menu;
  // The same call serves both benchmarks: ThroughTheModule passes the host as the kernel, and
  // HostCallsAlone passes a RecordingKernel that notes each lookup before handing it on.
  static void Compute(host::Host& h, hostmodel::Kernel& k, const std::string& name, const Ptr<Object>& obj) {
    Ptr<hostmodel::DDMenu> menu = obj;
    benchmark::DoNotOptimize(h.dd().ComputeMenuAttrs(k, h, name, menu));
  }
  // Rebuilds on a fresh menu what the module left on `from`: the label, then each path's
  // references made anew through CopyRef, as the module makes each one, together with that path's
  // flags. If there is no item list, `to` is left without items.
  static void Replay(host::Factory& f, const Object& from, Object& to) {
    if (from.label) to.SetLabel(*from.label);
    auto* paths = static_cast<const host::MenuItemList*>(from.items.get());
    if (paths == nullptr) return;
    auto list = f.NewMenuItemList();
    for (const auto& p : paths->paths) {
      auto* path = static_cast<const host::RefPath*>(p.get());
      auto copy = f.NewRefPath();
      for (const auto& ref : path->refs) copy->Add(CopyRef(f, ref));
      for (const auto& [i, on] : path->flags) copy->SetFlag(i, on);
      list->Add(copy, 0, 0);
    }
    to.SetItems(list);
  }
};

// Attributes and validity, as describe and the menus ask for both.
struct MethodKind {
  using Object = host::Method;
  static constexpr ItemKind kKind = ItemKind::Method;
  // The attributes and the validity are computed by two separate calls, so the replay below reads
  // the validity back as well.
  static void Compute(host::Host& h, hostmodel::Kernel& k, const std::string& name, const Ptr<Object>& obj) {
    Ptr<hostmodel::DDMethod> method = obj;
    benchmark::DoNotOptimize(h.dd().ComputeMethodAttrs(k, h, name, method));
    benchmark::DoNotOptimize(h.dd().ComputeMethodValidity(k, h, name, method));
  }
  // Expects `klass` to be set on both objects. Only the flags are copied from it.
  static void Replay(host::Factory&, const Object& from, Object& to) {
    if (from.label) to.SetLabel(*from.label);
    if (from.help) to.SetHelp(*from.help);
    CopyFlags(from.klass->flags, *to.klass);
    // Stands for the host-side cost of the second module call in Compute.
    benchmark::DoNotOptimize(to.Validity());
  }
};

// Returns null when `from` is null, so callers skip the setter. Each field is copied only if it
// was set. A reference is copied when `ref_set` is true, even if the reference itself is null,
// because CopyRef returns null for a null reference.
Ptr<hostmodel::DDDataItemList> CopyDataItems(host::Factory& f, const Ptr<hostmodel::DDDataItemList>& from) {
  auto* items = static_cast<const host::DataItemList*>(from.get());
  if (items == nullptr) return nullptr;
  auto list = f.NewDataItemList();
  for (const auto& i : items->items) {
    auto* item = static_cast<const host::DataItem*>(i.get());
    auto copy = f.NewDataItem();
    if (item->kind) copy->SetKind(*item->kind);
    if (item->constant) copy->SetConstant(*item->constant);
    if (item->ref_set) copy->SetRef(CopyRef(f, item->ref));
    if (item->mask) copy->SetMask(*item->mask);
    if (item->info) copy->SetInfo(*item->info);
    if (item->index) copy->SetIndex(*item->index);
    list->Add(copy, 0, 0);
  }
  return list;
}

struct CommandKind {
  using Object = host::Command;
  static constexpr ItemKind kKind = ItemKind::Command;
  static void Compute(host::Host& h, hostmodel::Kernel& k, const std::string& name, const Ptr<Object>& obj) {
    Ptr<hostmodel::DDCommand> command = obj;
    benchmark::DoNotOptimize(h.dd().ComputeCmdAttrs(k, h, name, command));
  }
  // `transactions` is read on every command. The request and the reply are optional for each
  // transaction, and so is the response-code list, whose absence ends the replay early.
  static void Replay(host::Factory& f, const Object& from, Object& to) {
    if (from.number) to.SetNumber(*from.number);
    if (from.operation) to.SetOperation(*from.operation);
    for (const auto& t : from.transactions->items) {
      auto* transaction = static_cast<const host::Transaction*>(t.get());
      auto copy = f.NewTransaction();
      if (transaction->number) copy->SetNumber(*transaction->number);
      if (auto l = CopyDataItems(f, transaction->request)) copy->SetRequest(l);
      if (auto l = CopyDataItems(f, transaction->reply)) copy->SetReply(l);
      to.Transactions()->Add(copy);
    }
    auto* codes = static_cast<const host::ResponseCodeList*>(from.response_codes.get());
    if (codes == nullptr) return;
    auto list = f.NewResponseCodeList();
    for (const auto& c : codes->items) {
      auto* code = static_cast<const host::ResponseCode*>(c.get());
      auto copy = f.NewResponseCode();
      if (code->value) copy->SetValue(*code->value);
      if (code->type) copy->SetType(*code->type);
      if (code->description) copy->SetDescription(*code->description);
      if (code->help) copy->SetHelp(*code->help);
      list->Add(copy);
    }
    to.SetResponseCodes(list);
  }
};

struct ArrayKind {
  using Object = host::Array;
  static constexpr ItemKind kKind = ItemKind::Array;
  static void Compute(host::Host& h, hostmodel::Kernel& k, const std::string& name, const Ptr<Object>& obj) {
    Ptr<hostmodel::DDArray> array = obj;
    benchmark::DoNotOptimize(h.dd().ComputeArrayAttrs(k, h, name, array));
  }
  // An array has only its element list to replay. Without one, `to` stays as Fresh made it.
  static void Replay(host::Factory& f, const Object& from, Object& to) {
    auto* elements = static_cast<const host::ArrayElementList*>(from.elements.get());
    if (elements == nullptr) return;
    auto list = f.NewArrayElementList();
    for (const auto& e : elements->items) {
      auto* element = static_cast<const host::ArrayElement*>(e.get());
      auto copy = f.NewArrayElement();
      if (element->index) copy->SetIndex(*element->index);
      if (element->ref) copy->SetRef(CopyRef(f, element->ref));
      if (element->description) copy->SetDescription(*element->description);
      if (element->help) copy->SetHelp(*element->help);
      list->Add(copy, 0, 0);
    }
    to.SetElements(list);
  }
};

struct CollectionKind {
  using Object = host::Collection;
  static constexpr ItemKind kKind = ItemKind::Collection;
  static void Compute(host::Host& h, hostmodel::Kernel& k, const std::string& name, const Ptr<Object>& obj) {
    Ptr<hostmodel::DDCollection> collection = obj;
    benchmark::DoNotOptimize(h.dd().ComputeCollectionAttrs(k, h, name, collection));
  }
  // The label is copied first, so a collection without members still gets its label.
  static void Replay(host::Factory& f, const Object& from, Object& to) {
    if (from.label) to.SetLabel(*from.label);
    auto* members = static_cast<const host::CollectionMemberList*>(from.members.get());
    if (members == nullptr) return;
    auto list = f.NewCollectionMemberList();
    for (const auto& m : members->items) {
      auto* member = static_cast<const host::CollectionMember*>(m.get());
      auto copy = f.NewCollectionMember();
      if (member->name) copy->SetName(*member->name);
      if (member->ref) copy->SetRef(CopyRef(f, member->ref));
      if (member->description) copy->SetDescription(*member->description);
      if (member->help) copy->SetHelp(*member->help);
      list->Add(copy);
    }
    to.SetMembers(list);
  }
};

// ---- the two benchmarks of each kind ----

template <class K>
void ThroughTheModule(benchmark::State& state) {
  // The names are gathered before timing starts. The allocation counter is read before the timed
  // loop, so allocs_per_item includes the Fresh object and reference of each item. For example, 10
  // names over 100 iterations with 5000 allocations give 5 per item.
  auto& h = *Shared().host;
  const auto names = bench::NamesOf(h, K::kKind);
  const std::size_t allocations = bench::Allocations();
  for (auto _ : state) {
    // Each pass starts with an empty error list, as each computation in these benchmarks does.
    h.errors().texts.clear();
    // Here the host itself is the kernel, so each lookup goes straight to it.
    for (const auto& name : names) K::Compute(h, h, name, Fresh<typename K::Object>(name, K::kKind));
  }
  bench::PerItem(state, names.size(), bench::Allocations() - allocations);
}

template <class K>
void HostCallsAlone(benchmark::State& state) {
  auto& h = *Shared().host;
  struct Recorded {
    std::string name;
    Lookups lookups;
    Ptr<typename K::Object> result;
  };
  std::vector<Recorded> recorded;
  std::size_t lookups = 0;
  for (const auto& name : bench::NamesOf(h, K::kKind)) {
    // A new kernel for each item, so that each Lookups holds only that item's calls.
    RecordingKernel kernel(h);
    auto result = Fresh<typename K::Object>(name, K::kKind);
    K::Compute(h, kernel, name, result);
    // Lookups moves the kernel's vectors out of it. The kernel is not used after this.
    recorded.push_back({name, Lookups(std::move(kernel)), result});
    lookups += recorded.back().lookups.size();
  }
  // Read after the setup, so the allocations of the recording pass are not counted. Like
  // ThroughTheModule, this count includes one Fresh object per item.
  const std::size_t allocations = bench::Allocations();
  for (auto _ : state) {
    h.errors().texts.clear();
    for (const auto& r : recorded) {
      r.lookups.Replay(h);
      auto obj = Fresh<typename K::Object>(r.name, K::kKind);
      K::Replay(h.factory(), *r.result, *obj);
      benchmark::DoNotOptimize(obj);
    }
  }
  bench::PerItem(state, recorded.size(), bench::Allocations() - allocations);
  // The total over all items of one pass. For example, items making 3, 0 and 5 lookups give 8.
  state.counters["lookups_per_pass"] = static_cast<double>(lookups);
}

// Each kind is registered as a pair, the module and its replay, under fixed names and in
// microseconds.
BENCHMARK(ThroughTheModule<MenuKind>)->Name("AllMenusThroughTheModule")->Unit(benchmark::kMicrosecond);
BENCHMARK(HostCallsAlone<MenuKind>)->Name("AllMenusHostCallsAlone")->Unit(benchmark::kMicrosecond);
BENCHMARK(ThroughTheModule<MethodKind>)->Name("AllMethodsThroughTheModule")->Unit(benchmark::kMicrosecond);
BENCHMARK(HostCallsAlone<MethodKind>)->Name("AllMethodsHostCallsAlone")->Unit(benchmark::kMicrosecond);
BENCHMARK(ThroughTheModule<CommandKind>)->Name("AllCommandsThroughTheModule")->Unit(benchmark::kMicrosecond);
BENCHMARK(HostCallsAlone<CommandKind>)->Name("AllCommandsHostCallsAlone")->Unit(benchmark::kMicrosecond);
BENCHMARK(ThroughTheModule<ArrayKind>)->Name("AllArraysThroughTheModule")->Unit(benchmark::kMicrosecond);
BENCHMARK(HostCallsAlone<ArrayKind>)->Name("AllArraysHostCallsAlone")->Unit(benchmark::kMicrosecond);
BENCHMARK(ThroughTheModule<CollectionKind>)->Name("AllCollectionsThroughTheModule")->Unit(benchmark::kMicrosecond);
BENCHMARK(HostCallsAlone<CollectionKind>)->Name("AllCollectionsHostCallsAlone")->Unit(benchmark::kMicrosecond);

}  // namespace
