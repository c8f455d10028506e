/*
 * Runs method bodies for the host and records what they do. MethodRuntime registers itself as the
 * host's method-context provider, so each body gets a RunContext that keeps assignments pending
 * until SaveValues or its destruction, sends commands through the host's link with those pending
 * values briefly placed in the host, applies the run's retry and ignore masks, and sets an abort
 * flag on failure. The runtime holds what all nested runs share: the stack of live runs, trace
 * lines indented by depth, the top-level step counter for injected failures, and the first failure
 * of a job.
 */
#include "host/method_runtime.h"

#include <cmath>
#include <concepts>
#include <map>
#include <set>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "host/stop_request.h"

namespace host {
namespace {

// A command that got no answer is sent again this many times, a second
// apart, when the run asked for retries (the device may be restarting).
constexpr int kRetries = 10;
// Seconds passed to the clock's Wait between attempts; with kRetries a command is sent at most
// eleven times.
constexpr double kRetryPause = 1.0;

std::string FormatReal(double d) {
  // Non-finite values print as "null"; a double that comes back unchanged from float is formatted
  // through a float Variant, any other through a double one.
  if (!std::isfinite(d)) return "null";
  const float f = static_cast<float>(d);
  if (static_cast<double>(f) == d) return Variant(f).AsText();
  return Variant(d).AsText();
}

std::string Args() { return {}; }
template <class First, class... Rest>
std::string Args(const First& first, const Rest&... rest) {
  std::string s;
  if constexpr (std::is_same_v<First, std::string>) {
    s = TraceText(first);
  } else if constexpr (std::is_floating_point_v<First>) {
    s = FormatReal(first);
  } else {
    s = std::to_string(first);
  }
  if constexpr (sizeof...(rest) > 0) s += ", " + Args(rest...);
  return s;
}

template <class... A>
std::string Call(std::string_view op, const A&... args) {
  return std::string(op) + "(" + Args(args...) + ")";
}

// A JSON list, its items separated by ", " as arguments are.
template <class T>
std::string List(const std::vector<T>& items) {
  std::string s = "[";
  for (const auto& item : items) {
    // s holds only "[" before the first item, so a larger size means an item precedes: {1, 2}
    // gives "[1, 2]".
    if (s.size() > 1) s += ", ";
    if constexpr (std::is_same_v<T, std::string>) {
      s += TraceText(item);
    } else {
      s += std::to_string(item);
    }
  }
  return s + "]";
}

}  // namespace

std::string TraceText(const std::string& text) {
  // With ensure_ascii off and the replace handler, invalid UTF-8 becomes U+FFFD instead of
  // throwing, so any text can be traced.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string TraceValue(const Variant& value) {
  struct V {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(std::int16_t v) const { return std::to_string(v); }
    std::string operator()(std::int32_t v) const { return std::to_string(v); }
    std::string operator()(std::int64_t v) const { return std::to_string(v); }
    std::string operator()(float v) const { return FormatReal(v); }
    std::string operator()(double v) const { return FormatReal(v); }
    std::string operator()(const std::string& s) const { return TraceText(s); }
  };
  // An empty Variant prints as null; std::visit requires the visitor to cover every alternative of
  // storage().
  return std::visit(V{}, value.storage());
}

// One run of one body: its view of the values, its abort flag and list, its
// settings. The run ends when the body lets go of its context; whatever it
// assigned and never saved then reaches the host.
class RunContext final : public hostmodel::DDMethodContext,
                         public hostmodel::DDMethodContextEx,
                         public std::enable_shared_from_this<RunContext> {
 public:
  // depth is the number of runs alive when this one is made: 0 for a body started with no run
  // active.
  RunContext(MethodRuntime& runtime, std::string name, std::size_t depth)
      : rt_(runtime), host_(runtime.host()), name_(std::move(name)), depth_(depth) {}

  ~RunContext() override {
    try {
      Commit();
    } catch (...) {
      // Only known variables are ever assigned, so nothing can fail here.
    }
    // runs_ is in start order, so the search begins with the latest run.
    auto& runs = rt_.runs_;
    for (auto it = runs.end(); it != runs.begin();) {
      --it;
      if (*it == this) {
        runs.erase(it);
        break;
      }
    }
  }

  std::int16_t GetInt(const std::string& name) override {
    // Known throws HostError for a name the host lacks; View prefers this run's unsaved assignment
    // over the host's value.
    auto v = static_cast<std::int16_t>(View(Known(name)).AsInt());
    Line([&] { return Call("GetInt", name) + " -> " + std::to_string(v); });
    return v;
  }
  std::int32_t GetLong(const std::string& name) override {
    auto v = static_cast<std::int32_t>(View(Known(name)).AsInt());
    Line([&] { return Call("GetLong", name) + " -> " + std::to_string(v); });
    return v;
  }
  double GetFloat(const std::string& name) override {
    double v = View(Known(name)).AsDouble();
    Line([&] { return Call("GetFloat", name) + " -> " + FormatReal(v); });
    return v;
  }

  std::int16_t AssignInt(const std::string& name, std::int16_t value) override {
    Line([&] { return Call("AssignInt", name, value); });
    // Integers are kept as 64-bit Variants; Assign only records the value as pending.
    return Assign(name, Variant(static_cast<std::int64_t>(value)));
  }
  std::int16_t AssignFloat(const std::string& name, float value) override {
    Line([&] { return Call("AssignFloat", name, value); });
    return Assign(name, Variant(value));
  }
  std::int16_t AssignDouble(const std::string& name, double value) override {
    Line([&] { return Call("AssignDouble", name, value); });
    return Assign(name, Variant(value));
  }
  std::int16_t AssignVar(const std::string& destination, const std::string& source) override {
    Line([&] { return Call("AssignVar", destination, source); });
    // The source is read as this run sees it, so an unsaved assignment to it is copied too.
    return Assign(destination, View(Known(source)));
  }
  std::int16_t AssignCallback(const std::string& name, std::int32_t value) override {
    Line([&] { return Call("AssignCallback", name, value); });
    // Beside the pending assignment, the change is shown to the user and passed to the observer
    // when one is set; the call always reports success.
    Assign(name, Variant(static_cast<std::int64_t>(value)));
    rt_.Show(name + " = " + std::to_string(value));
    if (rt_.callback_observer_) rt_.callback_observer_(name, value);
    return hostmodel::kTrue;
  }

  std::int32_t SaveValues() override {
    Line([&] { return Call("SaveValues"); });
    // pending_ is a sorted map, so values reach the host in name order before the list empties.
    Commit();
    return 0;
  }

  std::int32_t SendCommand(std::int32_t number) override {
    Line([&] { return Call("SendCommand", number); });
    // Cleared first so IsAborted afterwards speaks of this command only.
    aborted_ = false;
    // Each call is one step for failure injection; an injected failure, or the first step after a
    // stop request, fails without contacting the device.
    if (rt_.InjectedFailure(depth_)) {
      aborted_ = true;
      rt_.NoteFailure(*this, Call("SendCommand", number), kInjected);
      return -1;
    }
    if (rt_.StopNow()) [[unlikely]] {
      aborted_ = true;
      rt_.NoteFailure(*this, Call("SendCommand", number), kStoppedByUser);
      return -1;
    }
    CommandOutcome outcome;
    for (int attempt = 0;; ++attempt) {
      outcome = SendOnce(number);
      // Retries only a failure the masks cover with option 1, up to kRetries more attempts, and
      // stops early on a stop request, which is read here without being taken.
      if (outcome.ok || !Covered(outcome) || Option(outcome) != 1 || attempt == kRetries || StopRequested()) break;
      rt_.clock().Wait(kRetryPause);
    }
    // A covered failure with option 0 is ignored: with response mask 0x0F, option 0 and code 5,
    // aborted_ stays false and 5 is returned. A covered failure with option 1 that outlasts its
    // retries aborts.
    aborted_ = !outcome.ok && !(Covered(outcome) && Option(outcome) == 0);
    if (aborted_) {
      rt_.NoteFailure(*this, Call("SendCommand", number), FailureInWords(outcome), outcome.link_lost);
    }
    // Post-read actions run even after a failure, for whatever the reply stored.
    rt_.RunPostReadActions(outcome);
    if (outcome.ok) return 0;
    return outcome.response_code > 0 ? outcome.response_code : -1;
  }

  std::int16_t IsAborted() override {
    const std::int16_t flag = aborted_ ? hostmodel::kTrue : hostmodel::kFalse;
    Line([&] { return Call("IsAborted") + " -> " + std::to_string(flag); });
    return flag;
  }

  std::int16_t AddAbortMethod(const std::string& name) override {
    Line([&] { return Call("AddAbortMethod", name); });
    // Recorded even when no such method exists; the return tells the body whether the registry has
    // one, and repeated names stay repeated.
    abort_methods_.push_back(name);
    return hostmodel::ToVBool(host_.registry().Find(name, ItemKind::Method) != nullptr);
  }

  Ptr<hostmodel::DDRefList> AbortMethods() override {
    Line([&] { return Call("AbortMethods") + " -> " + List(abort_methods_); });
    // Marks the job as having reached its abort sequence; the list holds one method reference per
    // recorded name, in the order added.
    rt_.abort_sequence_ran_ = true;
    auto list = std::make_shared<RefList>();
    for (const auto& name : abort_methods_) {
      auto ref = std::make_shared<ItemRef>();
      ref->Set(name, ItemKind::Method);
      list->Add(ref, 0, 0);
    }
    return list;
  }

  void Delay(std::int32_t seconds, const std::string& prompt, std::int32_t option) override {
    Line([&] { return Call("Delay", seconds, prompt, option); });
    // Assigning the check's result also clears an abort flag left by an earlier step.
    aborted_ = rt_.InjectedFailure(depth_);
    if (aborted_) {
      rt_.NoteFailure(*this, Call("Delay", seconds, prompt, option), kInjected);
      return;
    }
    if (rt_.StopNow()) [[unlikely]] {
      aborted_ = true;
      rt_.NoteFailure(*this, Call("Delay", seconds, prompt, option), kStoppedByUser);
      return;
    }
    // The prompt is shown with its %{key} tokens filled in, then the clock waits the full time.
    rt_.Show(WithLocals(prompt));
    rt_.clock().Wait(seconds);
  }

  void SetLocalValues(Ptr<hostmodel::DDLocalValues> locals) override {
    // Locals of any other type become null here, and prompts are then shown unchanged.
    locals_ = std::dynamic_pointer_cast<LocalValues>(locals);
    Line([&] {
      std::vector<std::string> keys;
      if (locals_) {
        for (const auto& entry : locals_->entries) keys.push_back(entry.first);
      }
      return "SetLocalValues(" + List(keys) + ")";
    });
  }

  void SetCommErrorMask(std::int32_t mask, std::int32_t option) override {
    Line([&] { return Call("SetCommErrorMask", mask, option); });
    // Read by Covered and Option; a mask of 0 covers nothing.
    comm_ = {mask, option};
  }
  void SetResponseCodeMask(std::int32_t mask, std::int32_t option) override {
    Line([&] { return Call("SetResponseCodeMask", mask, option); });
    response_ = {mask, option};
  }
  void SetErrorOptionA(std::int32_t value) override {
    Line([&] { return Call("SetErrorOptionA", value); });
    option_a_ = value;
  }
  void SetErrorOptionB(std::int32_t value) override {
    Line([&] { return Call("SetErrorOptionB", value); });
    option_b_ = value;
  }
  void SetErrorOptionC(std::int32_t value) override {
    Line([&] { return Call("SetErrorOptionC", value); });
    option_c_ = value;
  }

  // Works because NewContext creates every run with make_shared.
  Ptr<hostmodel::DDMethodContextEx> AsEx() override { return shared_from_this(); }

  // Built-in 4002 names a variable that a command just brought in; the host
  // answers with the value the run now sees.
  Variant CallBuiltin1(std::int32_t id, const Variant& argument) override {
    // The step's words, made only for a trace line or a failure.
    const auto step = [&] { return "CallBuiltin1(" + std::to_string(id) + ", " + TraceValue(argument) + ")"; };
    // The lambda goes to the template Line, so its text is built only when tracing, and again for
    // a failure.
    Line(step);
    aborted_ = rt_.InjectedFailure(depth_);
    if (aborted_) {
      rt_.NoteFailure(*this, step(), kInjected);
      return {};
    }
    const std::string name = argument.AsText();
    // Only built-in 4002 with a known variable name is carried out; anything else aborts and
    // returns an empty Variant.
    if (id != 4002 || !host_.FindVariable(name)) {
      aborted_ = true;
      rt_.NoteFailure(*this, step(), BuiltinRefused(id, 4002, argument));
      return {};
    }
    return View(name);
  }

  // Built-in 3001 sets a string variable to the codes of a character array.
  Variant CallBuiltin2(std::int32_t id, const Variant& argument,
                       Ptr<hostmodel::DDCharArray> array) override {
    auto chars = std::dynamic_pointer_cast<CharArray>(array);
    const std::string codes = chars ? List(chars->codes) : "null";
    const std::string step = "CallBuiltin2(" + std::to_string(id) + ", " + TraceValue(argument) + ", " + codes + ")";
    Line(step);
    aborted_ = rt_.InjectedFailure(depth_);
    if (aborted_) {
      rt_.NoteFailure(*this, step, kInjected);
      return {};
    }
    // Refused when the id is not 3001, the array is no CharArray, or the argument names no
    // variable.
    if (id != 3001 || !chars || !host_.FindVariable(argument.AsText())) {
      aborted_ = true;
      rt_.NoteFailure(*this, step,
                      chars ? BuiltinRefused(id, 3001, argument) : "built-in 3001 got no character array");
      return {};
    }
    // The text joins pending like any assignment; the call always returns an empty Variant.
    Assign(argument.AsText(), Variant(chars->Text()));
    return {};
  }

  // What a command reads: this run's value of a variable.
  Variant View(std::string_view name) const {
    // The transparent comparator finds a pending entry from a string_view; an unknown name yields
    // an empty Variant, not an exception.
    if (auto it = pending_.find(name); it != pending_.end()) return it->second;
    auto v = host_.FindVariable(name);
    return v ? v->value : Variant();
  }

  // What a reply stores goes to the host's values at once; the run then
  // sees the device's value rather than its own earlier assignment.
  void StoreReply(const std::string& name, const Variant& value) {
    auto v = host_.FindVariable(name);
    if (!v) return;
    v->value = value;
    // Dropping the pending value lets the device's reply win, and replied_ keeps SendOnce from
    // restoring the old value over it; names the host lacks are ignored.
    pending_.erase(name);
    replied_.insert(name);
  }

 private:
  struct Mask {
    std::int32_t mask = 0;
    std::int32_t option = 0;
  };

  class Values final : public CommandValues {
   public:
    explicit Values(RunContext& run) : run_(run) {}
    Variant Get(std::string_view name) override { return run_.View(name); }
    void Store(const std::string& name, const Variant& value) override { run_.StoreReply(name, value); }
    // Without unsaved assignments the run sees the host's values.
    Variant GetKnown(std::string_view name, Variable* known) override {
      // With nothing pending, no host value is shadowed and nothing needs restoring, so the known
      // variable is read or written directly.
      return known && run_.pending_.empty() ? known->value : run_.View(name);
    }
    void StoreKnown(const std::string& name, Variable* known, const Variant& value) override {
      if (known && run_.pending_.empty()) {
        known->value = value;
      } else {
        run_.StoreReply(name, value);
      }
    }

   private:
    RunContext& run_;
  };

  // A trace line, its text made only when the runtime keeps a trace.
  void Line(std::string text) { rt_.Line(depth_, std::move(text)); }
  template <std::invocable MakeText>
  void Line(MakeText&& make) {
    // make is called only when the runtime keeps a trace; a plain string always reaches rt_.Line,
    // which drops it when not tracing.
    if (rt_.tracing_) rt_.Line(depth_, make());
  }

  static constexpr const char* kInjected = "made to fail on purpose";

  // A failed command as the user reads it: the device's response code with
  // its text, or why no good answer came.
  static std::string FailureInWords(const CommandOutcome& o) {
    const std::string why = o.message.empty() ? "the command failed" : o.message;
    // rfind(..., 0) tests for a prefix, so a message already starting with "response code" is not
    // wrapped twice; code 16 with "busy" gives "response code 16 (busy)".
    if (o.response_code <= 0 || why.rfind("response code", 0) == 0) return why;
    return "response code " + std::to_string(o.response_code) + " (" + why + ")";
  }

  // Why the host could not carry out a built-in: one it does not know, or
  // one that names no variable.
  std::string BuiltinRefused(std::int32_t id, std::int32_t known, const Variant& argument) const {
    if (id != known) return "the host knows no built-in " + std::to_string(id);
    return "built-in " + std::to_string(id) + " names " + TraceText(argument.AsText()) +
           ", which is no variable of the device description";
  }

  const std::string& Known(const std::string& name) const {
    if (!host_.FindVariable(name)) {
      throw HostError("method " + name_ + ": no variable named " + name);
    }
    // Returning the same reference lets Assign use it directly as the map key.
    return name;
  }

  std::int16_t Assign(const std::string& name, Variant value) {
    // Known runs before the entry is made, so a failed lookup leaves pending_ unchanged; a later
    // assignment to the same name replaces the earlier one.
    pending_[Known(name)] = std::move(value);
    return hostmodel::kTrue;
  }

  void Commit() {
    for (auto& [name, value] : pending_) host_.SetValue(name, std::move(value));
    pending_.clear();
  }

  // The command is laid out and sent from the values this run sees: its
  // unsaved assignments stand in the host's values while the command is on
  // its way, and those the reply did not replace are put back afterwards.
  CommandOutcome SendOnce(std::int32_t number) {
    CommandLink* link = host_.command_link();
    // Without a link the outcome fails with code -1, which the communication mask treats like a
    // lost answer and may retry.
    if (!link) {
      CommandOutcome none;
      none.message = "no device connected";
      return none;
    }
    // Each pending name's current host value is saved, then the pending value takes its place so
    // the link reads it.
    std::vector<std::pair<std::string, Variant>> before;
    for (const auto& [name, value] : pending_) {
      before.emplace_back(name, host_.GetValue(name));
      host_.SetValue(name, value);
    }
    replied_.clear();
    // PutBack runs on every exit, an exception from Send included, and restores only names the
    // reply did not store; the assignments themselves stay pending.
    struct PutBack {
      RunContext& run;
      std::vector<std::pair<std::string, Variant>>& before;
      ~PutBack() {
        for (auto& [name, value] : before) {
          if (!run.replied_.count(name)) run.host_.SetValue(name, std::move(value));
        }
      }
    } put_back{*this, before};
    Values values(*this);
    return link->Send(number, values);
  }

  // Whether the run's error-handling settings cover this failure: no answer
  // (communication), or an error response code within the mask.
  bool Covered(const CommandOutcome& o) const {
    // A negative code means no answer, covered whenever the communication mask is set. Otherwise
    // every bit of the code must lie in the response mask: with mask 0x06, code 2 is covered, code
    // 3 is not.
    if (o.response_code < 0) return comm_.mask != 0;
    return response_.mask != 0 && (o.response_code & ~response_.mask) == 0;
  }
  // 0: a covered failure is ignored; 1: the command is sent again.
  std::int32_t Option(const CommandOutcome& o) const {
    return o.response_code < 0 ? comm_.option : response_.option;
  }

  // Prompts may name the body's locals as %{i} and %{j}.
  std::string WithLocals(std::string prompt) const {
    if (!locals_) return prompt;
    for (const auto& [key, value] : locals_->entries) {
      const std::string token = "%{" + key + "}";
      // The search resumes after the inserted text, and an absent value becomes empty: with i = 3,
      // "Step %{i}" becomes "Step 3".
      for (auto at = prompt.find(token); at != std::string::npos; at = prompt.find(token, at)) {
        const std::string shown = value ? std::to_string(*value) : std::string();
        prompt.replace(at, token.size(), shown);
        at += shown.size();
      }
    }
    return prompt;
  }

  MethodRuntime& rt_;
  Host& host_;
  friend class MethodRuntime;
  std::string name_;
  // Sets the trace indent; only level 0 counts steps for failure injection.
  std::size_t depth_;
  std::map<std::string, Variant, std::less<>> pending_;
  // Names the current command's reply stored; cleared at each send.
  std::set<std::string> replied_;
  bool aborted_ = false;
  std::vector<std::string> abort_methods_;
  Ptr<LocalValues> locals_;
  Mask comm_, response_;
  std::int32_t option_a_ = 0, option_b_ = 0, option_c_ = 0;
};

MethodRuntime::MethodRuntime(Host& host) : host_(host) {
  // The DDMethod argument is ignored; only the name reaches NewContext.
  host_.SetMethodContextProvider(
      [this](Ptr<hostmodel::DDMethod>, const std::string& name) { return NewContext(name); });
}

// Unregistered so the host keeps no callback into a destroyed runtime.
MethodRuntime::~MethodRuntime() { host_.SetMethodContextProvider(nullptr); }

void MethodRuntime::Execute(const std::string& name, bool in_abort) { StartBody(name, in_abort); }

void MethodRuntime::RunPostReadActions(const CommandOutcome& outcome) {
  // When the link gave a variable for every stored name, those are used and null ones skipped;
  // otherwise each name is looked up. Two empty lists run nothing.
  if (outcome.stored_variables.size() == outcome.stored.size()) {
    for (Variable* v : outcome.stored_variables) {
      if (v != nullptr) RunPostReadActions(*v);
    }
    return;
  }
  for (const auto variable : outcome.stored) {
    if (auto v = host_.FindVariable(variable)) RunPostReadActions(*v);
  }
}

void MethodRuntime::RunPostReadActions(const std::string& variable) {
  if (auto v = host_.FindVariable(variable)) RunPostReadActions(*v);
}

void MethodRuntime::RunPostReadActions(Variable& variable) {
  // Kept lists stay where they are while a body keeps more of them.
  for (const auto& action : PostReadActions(variable)) StartBody(action);
}

const std::vector<std::string>& MethodRuntime::PostReadActions(const std::string& variable) {
  static const std::vector<std::string> kNone;
  auto v = host_.FindVariable(variable);
  // An unknown variable gets a shared empty list, so the returned reference stays valid.
  return v ? PostReadActions(*v) : kNone;
}

const std::vector<std::string>& MethodRuntime::PostReadActions(Variable& variable) {
  // Cached per variable address: the standing attributes are read only the first time, and a
  // post_read that is no RefList is cached as an empty list.
  if (auto it = post_read_.find(&variable); it != post_read_.end()) return it->second;
  std::vector<std::string> names;
  auto attrs = host_.StandingAttributes(variable);
  if (auto actions = std::dynamic_pointer_cast<RefList>(attrs->post_read)) names = actions->Names();
  return post_read_.emplace(&variable, std::move(names)).first->second;
}

void MethodRuntime::StartBody(const std::string& name, bool in_abort) {
  if (tracing_) {
    Line(runs_.size(), "ExecuteMethodBody(" + TraceText(name) + (in_abort ? ", true)" : ", false)"));
  }
  // With no run alive a new job begins: step count, first failure and abort flag start over.
  if (runs_.empty()) {
    top_level_steps_ = 0;
    first_failure_.reset();
    abort_sequence_ran_ = false;
  }
  Ptr<hostmodel::DDMethod> obj;
  if (auto item = host_.registry().Find(name, ItemKind::Method)) obj = item->AsMethod();
  // A name with no method in the registry still gets a fresh method object carrying that name.
  if (!obj) {
    auto fresh = std::make_shared<Method>();
    auto ref = std::make_shared<ItemRef>();
    ref->Set(name, ItemKind::Method);
    fresh->SetRef(ref);
    obj = fresh;
  }
  hostmodel::VBool abort_mode = in_abort ? hostmodel::kTrue : hostmodel::kFalse;
  // Tells NewContext the ExecuteMethodBody line is already traced; Done clears the flag on any
  // exit, even when no context is requested.
  host_start_pending_ = true;
  struct Done {
    bool& pending;
    ~Done() { pending = false; }
  } done{host_start_pending_};
  host_.dd().ExecuteMethodBody(host_, host_, name, obj, abort_mode);
}

Ptr<hostmodel::DDMethodContext> MethodRuntime::NewContext(const std::string& name) {
  const std::size_t depth = runs_.size();
  // A context requested during StartBody consumes the flag; one requested while another run is
  // alive and no flag is set gets its ExecuteMethodBody line traced here.
  if (host_start_pending_) {
    host_start_pending_ = false;
  } else if (depth > 0 && tracing_) {
    // Only the module's abort sequence starts a body inside another run.
    Line(depth, "ExecuteMethodBody(" + TraceText(name) + ", true)");
  }
  if (tracing_) Line(depth, "GetMethodContext(" + TraceText(name) + ")");
  auto run = std::make_shared<RunContext>(*this, name, depth);
  // runs_ holds raw pointers; each run removes its own entry when destroyed.
  runs_.push_back(run.get());
  return run;
}

void MethodRuntime::Line(std::size_t depth, std::string text) {
  if (!tracing_) return;
  // Two spaces per level: depth 2 gives four.
  trace_.push_back(std::string(2 * depth, ' ') + std::move(text));
}

void MethodRuntime::Show(const std::string& text) {
  if (display_) display_(text);
}

bool MethodRuntime::StopNow() {
  // stop_taken_ latches, so one stop request fails only the first step that checks it.
  if (stop_taken_ || !StopRequested()) return false;
  stop_taken_ = true;
  return true;
}

bool MethodRuntime::InjectedFailure(std::size_t depth) {
  // A nested step gets 0, which never equals a positive fail_at_; with fail_at_ 3, the outer
  // body's third SendCommand, Delay or built-in call fails.
  step_number_ = depth == 0 ? ++top_level_steps_ : 0;
  return fail_at_ > 0 && step_number_ == fail_at_;
}

void MethodRuntime::NoteFailure(const RunContext& run, std::string operation, std::string reason, bool link_lost) {
  // Only the job's first failure is kept.
  if (first_failure_) return;
  first_failure_ =
      FailedStep{run.name_, run.depth_, step_number_, std::move(operation), std::move(reason), link_lost};
}

}  // namespace host
