// The module's work above the host calls it must make, kind by kind: every
// menu, method, command, array and collection computed through the module,
// against a replay of the same host calls (the same objects made and filled
// with the same texts, the same values read) with nothing decided. Both are
// timed in the same run, one after the other (each first every other time),
// in processor time; the counter x_replay is the ratio (goal at most 1.1),
// allocs_per_item and replay_allocs_per_item the heap allocations of each.
// The first and last registered method, dispatched by name to the same
// routine, show what the name lookup adds (x_first is last over first).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <functional>

#include "bench/thread_clock.h"
#include "bench/allocations.h"
#include "bench/host_calls.h"
#include "catalog/names.h"

namespace {

using hostmodel::ItemKind;
using hostmodel::Ptr;
using Clock = bench::ThreadClock;

// A configured device: both inputs, both calculations, an output and a relay on.
struct Configured : bench::Loaded {
  Configured() {
    const std::vector<std::pair<std::string, host::Variant>> values = {
        {"Param_AI_SignalType_0", 1}, {"Param_AI_SignalType_1", 4}, {"Param_Calc_Type_0", 4},
        {"Param_Calc_Type_1", 1},     {"Param_AO_Source_0", 3},     {"Param_Relay_Source_1", 1},
        {"Param_Relay_Function_1", 3}, {"Param_Application", 1},     {"Param_HW_Options", 5},
        {"Param_SERVICECODE", 8261}};
    for (const auto& [name, value] : values) host->SetValue(name, value);
  }
};

Configured& Shared() {
  static Configured loaded;
  return loaded;
}

// One lookup the module made through the kernel.
struct Read {
  enum class Kind { Variable, Array, Element, Method } kind;
  std::string name;
  host::Variant index;
};

// Passes lookups on to the host and notes them.
class RecordingKernel final : public hostmodel::Kernel {
 public:
  explicit RecordingKernel(host::Host& h) : h_(h) {}
  Ptr<hostmodel::DDVariable> GetVariable(Ptr<hostmodel::DDItemRef> ref) override {
    reads.push_back({Read::Kind::Variable, ref->Name(), {}});
    return h_.GetVariable(ref);
  }
  Ptr<hostmodel::DDArray> GetArray(Ptr<hostmodel::DDItemRef> ref) override {
    reads.push_back({Read::Kind::Array, ref->Name(), {}});
    return h_.GetArray(ref);
  }
  Ptr<hostmodel::DDItem> GetArrayElement(Ptr<hostmodel::DDArray> a, const host::Variant& i) override {
    reads.push_back({Read::Kind::Element, {}, i});
    return h_.GetArrayElement(a, i);
  }
  Ptr<hostmodel::DDMethod> GetMethod(Ptr<hostmodel::DDItemRef> ref) override {
    reads.push_back({Read::Kind::Method, ref->Name(), {}});
    return h_.GetMethod(ref);
  }
  std::vector<Read> reads;

 private:
  host::Host& h_;
};

// The reads again, in order, as the module made them: a reference made and
// filled for each name, the value of each variable taken.
void ReplayReads(host::Host& h, const std::vector<Read>& reads) {
  auto& f = h.factory();
  Ptr<hostmodel::DDArray> array;
  for (const auto& r : reads) {
    switch (r.kind) {
      case Read::Kind::Variable: {
        auto ref = f.NewItemRef();
        ref->Set(r.name, ItemKind::Variable);
        benchmark::DoNotOptimize(h.GetVariable(ref)->Value());
        break;
      }
      case Read::Kind::Array: {
        auto ref = f.NewItemRef();
        ref->Set(r.name, ItemKind::Array);
        array = h.GetArray(ref)->AsItem()->AsArray();
        break;
      }
      case Read::Kind::Element:
        if (auto e = h.GetArrayElement(array, r.index)) benchmark::DoNotOptimize(e->Ref());
        break;
      case Read::Kind::Method: {
        auto ref = f.NewItemRef();
        ref->Set(r.name, ItemKind::Method);
        benchmark::DoNotOptimize(h.GetMethod(ref));
        break;
      }
    }
  }
}

using bench::CopyRef;
using bench::Fresh;

// --- the replays of what each kind leaves in the host's objects ------------
// Each makes its calls through the host item model, as the module must from
// its own library: the objects and the factory are reached through their
// interfaces, and this file is compiled without speculative
// devirtualization (see CMakeLists.txt), so the compiler cannot inline the
// host's setters into the replay where the module pays a call for each.

void ReplayMenu(hostmodel::ObjectFactory& f, const host::Menu& from, hostmodel::DDMenu& to) {
  if (from.label) to.SetLabel(*from.label);
  to.SetItems(f.NewMenuItemList());
  auto* items = static_cast<host::MenuItemList*>(from.items.get());
  for (const auto& p : items->paths) {
    auto* path = static_cast<host::RefPath*>(p.get());
    auto copy = f.NewRefPath();
    for (const auto& r : path->refs) copy->Add(CopyRef(f, r));
    for (const auto& [i, on] : path->flags) copy->SetFlag(i, on);
    to.Items()->Add(std::move(copy), 0, 0);
  }
}

void ReplayMethod(hostmodel::ObjectFactory&, const host::Method& from, hostmodel::DDMethod& to) {
  if (from.label) to.SetLabel(*from.label);
  if (from.help) to.SetHelp(*from.help);
  for (const auto& [i, on] : from.klass->flags) to.Class()->SetFlag(i, hostmodel::kFalse);
  for (const auto& [i, on] : from.klass->flags) {
    if (on) to.Class()->SetFlag(i, on);
  }
}

Ptr<hostmodel::DDDataItemList> ReplayItems(hostmodel::ObjectFactory& f, const Ptr<hostmodel::DDDataItemList>& from) {
  auto list = f.NewDataItemList();
  auto* items = static_cast<host::DataItemList*>(from.get());
  for (auto it = items->items.rbegin(); it != items->items.rend(); ++it) {
    auto* d = static_cast<host::DataItem*>(it->get());
    auto item = f.NewDataItem();
    if (d->kind) item->SetKind(*d->kind);
    if (d->constant) item->SetConstant(*d->constant);
    if (d->ref_set) item->SetRef(CopyRef(f, d->ref));
    if (d->mask) item->SetMask(*d->mask);
    if (d->info) item->SetInfo(*d->info);
    if (d->index) item->SetIndex(*d->index);
    list->Add(std::move(item), 1, 0);
  }
  return list;
}

void ReplayCommand(hostmodel::ObjectFactory& f, const host::Command& from, hostmodel::DDCommand& to) {
  if (from.number) to.SetNumber(*from.number);
  if (from.operation) to.SetOperation(*from.operation);
  for (const auto& t : from.transactions->items) {
    auto* tr = static_cast<host::Transaction*>(t.get());
    auto copy = f.NewTransaction();
    if (tr->number) copy->SetNumber(*tr->number);
    copy->SetRequest(ReplayItems(f, tr->request));
    copy->SetReply(ReplayItems(f, tr->reply));
    to.Transactions()->Add(std::move(copy));
  }
  to.SetResponseCodes(f.NewResponseCodeList());
  for (const auto& c : static_cast<host::ResponseCodeList*>(from.response_codes.get())->items) {
    auto* rc = static_cast<host::ResponseCode*>(c.get());
    auto code = f.NewResponseCode();
    code->SetValue(*rc->value);
    code->SetType(*rc->type);
    code->SetDescription(*rc->description);
    code->SetHelp(*rc->help);
    to.ResponseCodes()->Add(std::move(code));
  }
}

void ReplayArray(hostmodel::ObjectFactory& f, const host::Array& from, hostmodel::DDArray& to) {
  to.SetElements(f.NewArrayElementList());
  for (const auto& e : static_cast<host::ArrayElementList*>(from.elements.get())->items) {
    auto* el = static_cast<host::ArrayElement*>(e.get());
    auto copy = f.NewArrayElement();
    copy->SetIndex(*el->index);
    copy->SetRef(CopyRef(f, el->ref));
    copy->SetDescription(*el->description);
    copy->SetHelp(*el->help);
    to.Elements()->Add(std::move(copy), 0, 0);
  }
}

void ReplayCollection(hostmodel::ObjectFactory& f, const host::Collection& from, hostmodel::DDCollection& to) {
  if (from.label) to.SetLabel(*from.label);
  to.SetMembers(f.NewCollectionMemberList());
  for (const auto& m : static_cast<host::CollectionMemberList*>(from.members.get())->items) {
    auto* mem = static_cast<host::CollectionMember*>(m.get());
    auto copy = f.NewCollectionMember();
    copy->SetName(*mem->name);
    copy->SetRef(CopyRef(f, mem->ref));
    copy->SetDescription(*mem->description);
    copy->SetHelp(*mem->help);
    to.Members()->Add(std::move(copy));
  }
}

// --- one kind: recorded once, then timed both ways -------------------------

template <class T>
struct Recorded {
  std::string name;
  std::vector<Read> reads;
  Ptr<T> result;
};

template <class T, class Compute, class Replay>
void ThroughTheModuleAgainstReplay(benchmark::State& state, ItemKind kind, Compute compute, Replay replay) {
  auto& h = *Shared().host;
  std::vector<Recorded<T>> all;
  for (const auto& item : h.registry().items) {
    if (item->Ref()->Kind() != kind) continue;
    Recorded<T> r{item->name(), {}, Fresh<T>(item->name(), kind)};
    RecordingKernel kernel(h);
    compute(kernel, r.name, r.result);
    r.reads = std::move(kernel.reads);
    all.push_back(std::move(r));
  }
  h.errors().texts.clear();
  std::size_t module_allocs = 0, replay_allocs = 0;
  const auto through_the_module = [&] {
    const std::size_t allocs = bench::Allocations();
    const auto t0 = Clock::now();
    for (const auto& r : all) {
      auto obj = Fresh<T>(r.name, kind);
      compute(h, r.name, obj);
      benchmark::DoNotOptimize(obj);
    }
    const auto t1 = Clock::now();
    module_allocs += bench::Allocations() - allocs;
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
  };
  const auto replayed = [&] {
    const std::size_t allocs = bench::Allocations();
    const auto t0 = Clock::now();
    for (const auto& r : all) {
      auto obj = Fresh<T>(r.name, kind);
      ReplayReads(h, r.reads);
      replay(h.factory(), *r.result, *obj);
      benchmark::DoNotOptimize(obj);
    }
    const auto t1 = Clock::now();
    replay_allocs += bench::Allocations() - allocs;
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
  };
  double module = 0, host_calls = 0;
  bool module_first = true;
  for (auto _ : state) {
    // Each goes first every other time: neither finds the caches the other warmed.
    double m = 0, r = 0;
    if (module_first) {
      m = through_the_module();
      r = replayed();
    } else {
      r = replayed();
      m = through_the_module();
    }
    module_first = !module_first;
    module += m;
    host_calls += r;
    state.SetIterationTime(m / 1e6);
    h.errors().texts.clear();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["items"] = static_cast<double>(all.size());
  state.counters["module_us"] = module / n;
  state.counters["replay_us"] = host_calls / n;
  state.counters["x_replay"] = module / host_calls;
  const double items = n * static_cast<double>(all.size());
  state.counters["allocs_per_item"] = static_cast<double>(module_allocs) / items;
  state.counters["replay_allocs_per_item"] = static_cast<double>(replay_allocs) / items;
}

void Menus(benchmark::State& state) {
  auto& h = *Shared().host;
  ThroughTheModuleAgainstReplay<host::Menu>(
      state, ItemKind::Menu,
      [&](hostmodel::Kernel& k, const std::string& n, Ptr<host::Menu>& obj) {
        Ptr<hostmodel::DDMenu> o = obj;
        h.dd().ComputeMenuAttrs(k, h, n, o);
      },
      ReplayMenu);
}
BENCHMARK(Menus)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Methods(benchmark::State& state) {
  auto& h = *Shared().host;
  ThroughTheModuleAgainstReplay<host::Method>(
      state, ItemKind::Method,
      [&](hostmodel::Kernel& k, const std::string& n, Ptr<host::Method>& obj) {
        Ptr<hostmodel::DDMethod> o = obj;
        h.dd().ComputeMethodAttrs(k, h, n, o);
      },
      ReplayMethod);
}
BENCHMARK(Methods)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Commands(benchmark::State& state) {
  auto& h = *Shared().host;
  h.SetValue("variable_array_index", host::Variant(std::int64_t{0x7140}));
  ThroughTheModuleAgainstReplay<host::Command>(
      state, ItemKind::Command,
      [&](hostmodel::Kernel& k, const std::string& n, Ptr<host::Command>& obj) {
        Ptr<hostmodel::DDCommand> o = obj;
        h.dd().ComputeCmdAttrs(k, h, n, o);
      },
      ReplayCommand);
}
BENCHMARK(Commands)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Arrays(benchmark::State& state) {
  auto& h = *Shared().host;
  ThroughTheModuleAgainstReplay<host::Array>(
      state, ItemKind::Array,
      [&](hostmodel::Kernel& k, const std::string& n, Ptr<host::Array>& obj) {
        Ptr<hostmodel::DDArray> o = obj;
        h.dd().ComputeArrayAttrs(k, h, n, o);
      },
      ReplayArray);
}
BENCHMARK(Arrays)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Collections(benchmark::State& state) {
  auto& h = *Shared().host;
  ThroughTheModuleAgainstReplay<host::Collection>(
      state, ItemKind::Collection,
      [&](hostmodel::Kernel& k, const std::string& n, Ptr<host::Collection>& obj) {
        Ptr<hostmodel::DDCollection> o = obj;
        h.dd().ComputeCollectionAttrs(k, h, n, o);
      },
      ReplayCollection);
}
BENCHMARK(Collections)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same routine-free dispatch by name for the first and the last
// registered method: the name lookup and nothing else differs.
void MethodDispatchFirstAgainstLast(benchmark::State& state) {
  auto& h = *Shared().host;
  const std::string first(quendal::catalog::kMethodNames.front());
  const std::string last(quendal::catalog::kMethodNames.back());
  double a = 0, b = 0;
  constexpr int kRounds = 64;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
      Ptr<hostmodel::DDMethod> o = Fresh<host::Method>(first, ItemKind::Method);
      benchmark::DoNotOptimize(h.dd().ComputeMethodValidity(h, h, first, o));
    }
    const auto t1 = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
      Ptr<hostmodel::DDMethod> o = Fresh<host::Method>(last, ItemKind::Method);
      benchmark::DoNotOptimize(h.dd().ComputeMethodValidity(h, h, last, o));
    }
    const auto t2 = Clock::now();
    a += std::chrono::duration<double, std::nano>(t1 - t0).count();
    b += std::chrono::duration<double, std::nano>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count() / kRounds);
  }
  const auto n = static_cast<double>(state.iterations()) * kRounds;
  state.counters["first_ns"] = a / n;
  state.counters["last_ns"] = b / n;
  state.counters["x_first"] = b / a;
}
BENCHMARK(MethodDispatchFirstAgainstLast)->UseManualTime()->Unit(benchmark::kNanosecond);

}  // namespace
