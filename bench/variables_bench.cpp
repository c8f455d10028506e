// ComputeVarAttrs plus ComputeVarValidity for all 405 variables on the
// reference host, next to the host's own share of that work: the same host
// objects made and filled, and the same variables read, without the module
// deciding anything. The difference is what the module's tables, rules and
// dispatch cost.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/allocations.h"
#include "bench/host_calls.h"
#include "catalog/names.h"

namespace {

using hostmodel::Ptr;

// A configured device: both inputs, both calculations, an output and a relay on.
void Configure(host::Host& h) {
  // Each pair is written with SetValue in list order after the host's Initialize, so both
  // benchmarks compute against these values and not against the host's initial ones.
  const std::vector<std::pair<std::string, host::Variant>> values = {
      {"Param_AI_SignalType_0", 1},     {"Param_AI_SignalType_1", 4},
      {"Param_AI_SignalRange_0", 0},    {"Param_AI_SignalRange_1", 31},
      {"Param_Calc_Type_0", 4},         {"Param_Calc_Type_1", 1},
      {"Param_AO_Source_0", 3},         {"Param_Relay_Source_1", 1},
      {"Param_Relay_Function_1", 3},    {"Param_AI_DecimalPoint_0", 2},
      {"Param_Calc_DecimalPoint_0", 1}, {"Param_AI_Unit_0", "mA"},
      {"Param_Calc_Unit_0", "m3"},      {"Param_Application", 1},
      {"Param_HW_Options", 5},          {"Param_FC_HW_Options", 5},
      {"Param_SERVICECODE", 8261}};
  for (const auto& [name, value] : values) h.SetValue(name, value);
}

// Members are initialised in declaration order, so module is loaded before the lambda dereferences
// it to build the host; swapping the two fields would make the lambda read an empty pointer. The
// lambda captures this only to reach module.
struct Loaded {
  std::unique_ptr<host::LoadedModule> module = host::LoadedModule::Load(QUENDAL_MODULE_PATH);
  std::unique_ptr<host::Host> host = [this] {
    auto h = std::make_unique<host::Host>(*module);
    h->Initialize();
    Configure(*h);
    return h;
  }();
};

// A function-local static: the module is loaded and the host built and configured once, on the
// first call, and both benchmarks then share that one host.
Loaded& Shared() {
  static Loaded loaded;
  return loaded;
}

// Builds a new variable whose reference carries `name` with the Variable kind. Every computation
// gets its own object, so attributes left by one call never seed the next.
Ptr<host::Variable> Fresh(const std::string& name) {
  auto v = std::make_shared<host::Variable>();
  auto ref = std::make_shared<host::ItemRef>();
  ref->Set(name, hostmodel::ItemKind::Variable);
  v->SetRef(ref);
  return v;
}

// The catalogue's names are copied into strings once, outside the timed loop, so building them is
// not measured. Each pass runs both computations for every name, with the host serving as both the
// kernel and the component model.
void AllVariablesThroughTheModule(benchmark::State& state) {
  auto& h = *Shared().host;
  const std::vector<std::string> names(quendal::catalog::kVariableNames.begin(),
                                       quendal::catalog::kVariableNames.end());
  // Taken after the setup, so the difference handed to PerItem counts only allocations made during
  // the timed passes.
  const std::size_t allocations = bench::Allocations();
  for (auto _ : state) {
    for (const auto& name : names) {
      Ptr<hostmodel::DDVariable> attrs = Fresh(name);
      benchmark::DoNotOptimize(h.dd().ComputeVarAttrs(h, h, name, attrs));
      // The validity computation gets a second fresh object, so it never sees what the attributes
      // computation left.
      Ptr<hostmodel::DDVariable> validity = Fresh(name);
      benchmark::DoNotOptimize(h.dd().ComputeVarValidity(h, h, name, validity));
    }
  }
  // names.size() is the number of items handled in each pass.
  bench::PerItem(state, names.size(), bench::Allocations() - allocations);
}
BENCHMARK(AllVariablesThroughTheModule)->Unit(benchmark::kMicrosecond);

// --- the host's share -------------------------------------------------------

// Passes lookups on to the host and notes the names read.
class RecordingKernel final : public hostmodel::Kernel {
 public:
  // Holds the host by reference, so the host must outlive the kernel. Record makes one kernel per
  // variable, so each reads list covers just one variable's two computations.
  explicit RecordingKernel(host::Host& h) : h_(h) {}
  // Only variable lookups are recorded; array, element and method lookups are forwarded
  // unrecorded, so Replay repeats only the variable reads.
  Ptr<hostmodel::DDVariable> GetVariable(Ptr<hostmodel::DDItemRef> ref) override {
    reads.push_back(ref->Name());
    return h_.GetVariable(ref);
  }
  Ptr<hostmodel::DDArray> GetArray(Ptr<hostmodel::DDItemRef> ref) override { return h_.GetArray(ref); }
  Ptr<hostmodel::DDItem> GetArrayElement(Ptr<hostmodel::DDArray> a, const host::Variant& i) override {
    return h_.GetArrayElement(a, i);
  }
  Ptr<hostmodel::DDMethod> GetMethod(Ptr<hostmodel::DDItemRef> ref) override { return h_.GetMethod(ref); }
  // Names in call order, duplicates kept, so Replay repeats every read, not just each distinct
  // one.
  std::vector<std::string> reads;

 private:
  host::Host& h_;
};

// What one variable's two computations did to the host: the variables they
// read and the attributes they left.
struct Recorded {
  std::string name;
  std::vector<std::string> reads;
  // Kept as host::Variable so that Replay can read, through the host's own fields, what the module
  // left on these objects.
  Ptr<host::Variable> attrs;
  Ptr<host::Variable> validity;
};

// Runs both computations once for each catalogued name, through a RecordingKernel, while the host
// stays the component model. It is called before timing starts, so recording costs nothing in the
// measured passes.
std::vector<Recorded> Record(host::Host& h) {
  std::vector<Recorded> all;
  for (std::string_view n : quendal::catalog::kVariableNames) {
    Recorded r{std::string(n), {}, Fresh(std::string(n)), Fresh(std::string(n))};
    RecordingKernel kernel(h);
    // The computations take a reference to a Ptr<hostmodel::DDVariable>, so the host-typed
    // pointers are copied into locals of that type; r keeps its own pointers to the objects Fresh
    // made.
    Ptr<hostmodel::DDVariable> attrs = r.attrs, validity = r.validity;
    h.dd().ComputeVarAttrs(kernel, h, r.name, attrs);
    h.dd().ComputeVarValidity(kernel, h, r.name, validity);
    // Moved only after both computations, so the reads of both end up in one list; the kernel
    // itself goes away at the end of the iteration.
    r.reads = std::move(kernel.reads);
    all.push_back(std::move(r));
  }
  return all;
}

// An absent list gives nullptr, so Replay leaves that action list unset. An empty list gives a new
// empty list. Entries are visited from last to first, and each becomes a new Method reference
// carrying the same name.
Ptr<hostmodel::DDRefList> CopyList(hostmodel::ObjectFactory& f, const Ptr<hostmodel::DDRefList>& from) {
  if (!from) return nullptr;
  auto list = f.NewRefList();
  for (std::int32_t i = from->Count() - 1; i >= 0; --i) {
    auto ref = f.NewItemRef();
    ref->Set(from->Item(i)->Name(), hostmodel::ItemKind::Method);
    list->Add(ref, 1, 0);
  }
  return list;
}

// Does nothing when the module left no host TypeSpec. A new TypeSpec is installed only when
// from.fresh is set; otherwise the one already on `to` is updated. Each optional field is replayed
// only if it was set.
void CopyType(hostmodel::ObjectFactory& f, const host::Variable& from, hostmodel::DDVariable& to) {
  auto* source = dynamic_cast<const host::TypeSpec*>(from.spec.get());
  if (source == nullptr) return;
  if (from.fresh) to.SetTypeSpec(f.NewTypeSpec());
  auto t = to.TypeSpec();
  if (source->code) t->SetTypeCode(*source->code);
  if (source->size) t->SetSize(*source->size);
  if (source->scaling) t->SetScalingFactor(*source->scaling);
  // Both formats and the arithmetic option are first set to "%G" and 0, then overwritten only by
  // formats other than "%G". The edit format is considered only when a display format was set.
  if (source->display_format) {
    t->SetDisplayFormat("%G");
    t->SetEditFormat("%G");
    t->SetArithmeticOption(0);
    if (*source->display_format != "%G") t->SetDisplayFormat(*source->display_format);
    if (source->edit_format && *source->edit_format != "%G") t->SetEditFormat(*source->edit_format);
  }
  for (const auto& [i, v] : source->max) t->SetMaxValue(i, v);
  for (const auto& [i, v] : source->min) t->SetMinValue(i, v);
  if (source->enum_bound) t->SetEnumBound(*source->enum_bound);
  for (const auto& [value, e] : source->enums) {
    // The static_cast requires every entry to be a host::EnumValue, as the host's factory makes
    // them.
    auto* from_entry = static_cast<host::EnumValue*>(e.get());
    auto entry = f.NewEnumValue();
    // What the module set, handed on as the host keeps it: no copy of a text
    // before the host's own.
    if (from_entry->value) entry->SetValue(*from_entry->value);
    if (from_entry->description) entry->SetDescription(*from_entry->description);
    if (from_entry->help) entry->SetHelp(*from_entry->help);
    t->AddEnumValue(value, entry);
  }
  if (source->bit_enum_bound) t->SetBitEnumBound(*source->bit_enum_bound);
  for (const auto& [mask, e] : source->bit_enums) {
    auto* bit = static_cast<host::BitEnumValue*>(e.get());
    auto entry = f.NewBitEnumValue();
    if (bit->value) entry->SetValue(*bit->value);
    if (bit->description) entry->SetDescription(*bit->description);
    if (bit->help) entry->SetHelp(*bit->help);
    if (bit->action_set) entry->SetAction(bench::CopyRef(f, bit->action));
    if (bit->class_set) entry->SetClass(nullptr);
    // Three cases: status set to nothing gives nullptr; status set to an object gives a new status
    // class with a new output class list, its flags and its output classes copied; status never
    // set leaves the entry untouched.
    if (bit->status_set && !bit->status) {
      entry->SetStatusClass(nullptr);
    } else if (bit->status_set) {
      entry->SetStatusClass(f.NewStatusClass());
      entry->StatusClass()->SetOutputClasses(f.NewOutputClassList());
      auto* status = static_cast<host::StatusClass*>(bit->status.get());
      for (const auto& [flag, on] : status->flags.flags) entry->StatusClass()->SetFlag(flag, on);
      auto* outputs = static_cast<host::OutputClassList*>(status->outputs.get());
      for (std::size_t i = 0; outputs && i < outputs->entries.size(); ++i) {
        auto* from_output = static_cast<host::OutputClass*>(outputs->entries[i].get());
        auto oc = f.NewOutputClass();
        // An output class whose kind was never set is replayed with kind 0.
        oc->SetKind(from_output->kind.value_or(0));
        for (const auto& [index, on] : from_output->flags) oc->SetFlag(index, on);
        entry->StatusClass()->OutputClasses()->Add(oc);
      }
    }
    t->AddBitEnumValue(mask, entry);
  }
}

// The host operations of one variable's two computations, performed directly
// through the host item model's interfaces, as the module makes them (this
// file is compiled without speculative devirtualization, see CMakeLists.txt).
void Replay(host::Host& h, const Recorded& r) {
  // The recorded reads are repeated directly on the host, through new references, and their values
  // are read, not just the variables looked up.
  hostmodel::ObjectFactory& f = h.factory();
  for (const auto& name : r.reads) {
    auto ref = f.NewItemRef();
    ref->Set(name, hostmodel::ItemKind::Variable);
    benchmark::DoNotOptimize(h.GetVariable(ref)->Value());
  }
  const Ptr<hostmodel::DDVariable> attrs = Fresh(r.name);
  const host::Variable& from = *r.attrs;
  if (from.validity) attrs->SetValidity(*from.validity);
  if (from.label) attrs->SetLabel(*from.label);
  if (from.help) attrs->SetHelp(*from.help);
  auto flags = attrs->Class();
  // Flags 0 to 12 (thirteen calls) are first cleared, then only the flags the module left on are
  // set again, so false entries cost no second call. from.klass must be set.
  for (int i = 0; i <= 12; ++i) flags->SetFlag(i, hostmodel::kFalse);
  for (const auto& [i, on] : from.klass->flags) {
    if (on) flags->SetFlag(i, on);
  }
  // Every recorded handling index is cleared first, then only the true ones are set again.
  for (const auto& [i, on] : from.handling) attrs->SetHandling(i, hostmodel::kFalse);
  for (const auto& [i, on] : from.handling) {
    if (on) attrs->SetHandling(i, on);
  }
  CopyType(f, from, *attrs);
  // An action list is installed only when CopyList returned one.
  if (auto l = CopyList(f, from.post_edit)) attrs->SetPostEditActions(l);
  if (auto l = CopyList(f, from.post_read)) attrs->SetPostReadActions(l);
  if (auto l = CopyList(f, from.post_write)) attrs->SetPostWriteActions(l);
  if (from.constant_unit) attrs->SetConstantUnit(*from.constant_unit);
  // The validity computation is replayed on its own fresh object, and only its validity is carried
  // over.
  const Ptr<hostmodel::DDVariable> validity = Fresh(r.name);
  if (r.validity->validity) validity->SetValidity(*r.validity->validity);
  benchmark::DoNotOptimize(attrs);
  benchmark::DoNotOptimize(validity->Validity());
}

void AllVariablesHostCallsAlone(benchmark::State& state) {
  auto& h = *Shared().host;
  // Recording runs once, before the timed loop, on the same shared host that the passes then use.
  const auto recorded = Record(h);
  std::size_t reads = 0;
  for (const auto& r : recorded) reads += r.reads.size();
  const std::size_t allocations = bench::Allocations();
  for (auto _ : state) {
    for (const auto& r : recorded) Replay(h, r);
  }
  bench::PerItem(state, recorded.size(), bench::Allocations() - allocations);
  // The read total is summed once from the recordings and reported with each run.
  state.counters["reads_per_pass"] = static_cast<double>(reads);
}
BENCHMARK(AllVariablesHostCallsAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
