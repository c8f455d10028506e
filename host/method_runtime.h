#pragma once
// The reference host's method runtime: hands each method run its own
// context (values seen through the run's unsaved assignments, commands sent
// through the host's command link, the abort flag, the abort-method list,
// delays and error-handling settings) and records every operation a body
// performs as one trace line.
//
// Trace lines read like the calls they record: the operation, its arguments
// as JSON values, and " -> RESULT" where the body reads a result. A run
// started inside another one (an abort method, or a post-read action that
// the host runs after a command's reply) is indented by two more spaces.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/clock.h"
#include "host/host.h"

namespace host {

class RunContext;

// The first step of a run that failed: a command without a good answer, a
// built-in that could not be carried out, or a step made to fail on purpose.
struct FailedStep {
  std::string method;     // the body whose step it was
  std::size_t depth = 0;  // 0: the top-level run; more: a run started inside it
  int number = 0;         // its number among the top-level run's checked steps (0 when nested)
  std::string operation;  // the step as its trace line shows it, e.g. SendCommand(171)
  std::string reason;     // what went wrong, in the user's words
  bool link_lost = false; // no reply came after the transport's retries, or the connection failed
};

class MethodRuntime {
 public:
  // Installs itself as the host's method-context provider; the destructor
  // takes it out again.
  explicit MethodRuntime(Host& host);
  ~MethodRuntime();
  MethodRuntime(const MethodRuntime&) = delete;
  MethodRuntime& operator=(const MethodRuntime&) = delete;

  // Runs a body as the host does: ExecuteMethodBody(name, InAbort = false),
  // with the registered method as Obj. Errors raised by host calls inside
  // the body come back as exceptions. `in_abort` runs the body in abort mode,
  // as the host does when it runs an abort method on its own.
  void Execute(const std::string& name, bool in_abort = false);

  // Runs the post-read actions of the variables that a reply stored, as the
  // host does after every command it sends (also outside any method run):
  // by the variables the link found where it has them, else by their names.
  void RunPostReadActions(const CommandOutcome& outcome);
  void RunPostReadActions(const std::string& variable);
  void RunPostReadActions(Variable& variable);
  // A variable's post-read actions, kept: a variable's action lists are part
  // of its description, not of the device's values, so each is computed
  // through the module once per runtime.
  const std::vector<std::string>& PostReadActions(const std::string& variable);
  const std::vector<std::string>& PostReadActions(Variable& variable);

  // The N-th step of a top-level run that a body checks for an abort (a
  // command, an extended built-in, a delay; counted from 1) fails without
  // being carried out. 0: no step fails.
  void SetFailAt(int step) { fail_at_ = step; }
  // A job acted on the user's stop request itself: the steps that close it go through.
  void StopTaken() { stop_taken_ = true; }

  // Delays and command retries wait on this clock (a virtual one unless told otherwise).
  void SetClock(std::shared_ptr<Clock> clock) { clock_ = std::move(clock); }
  Clock& clock() { return *clock_; }

  // Where prompts of delays and shown callback values go in interactive use
  // (nowhere by default; the trace always has them).
  void SetDisplay(std::function<void(const std::string&)> display) { display_ = std::move(display); }

  // Who else sees the values bodies assign to status and progress callbacks
  // (a progress display); nobody by default.
  void SetCallbackObserver(std::function<void(const std::string&, std::int32_t)> observer) {
    callback_observer_ = std::move(observer);
  }

  // Whether bodies' operations are kept as trace lines (off unless asked:
  // the lines are made only for whoever shows them).
  void SetTracing(bool on) { tracing_ = on; }
  bool tracing() const { return tracing_; }
  const std::vector<std::string>& trace() const { return trace_; }
  // What the last top-level run met: its first failed step (none when every
  // step succeeded or a failure was covered by the run's error settings) and
  // whether a body asked for the registered abort methods (the abort sequence).
  const std::optional<FailedStep>& first_failure() const { return first_failure_; }
  bool abort_sequence_ran() const { return abort_sequence_ran_; }
  void ClearTrace() { trace_.clear(); }

  Host& host() { return host_; }

 private:
  friend class RunContext;

  Ptr<hostmodel::DDMethodContext> NewContext(const std::string& name);
  void StartBody(const std::string& name, bool in_abort = false);
  void Line(std::size_t depth, std::string text);
  void Show(const std::string& text);
  // Counts a step that a body checks for an abort; true when it is the one
  // that must fail (only steps of the top-level run count).
  bool InjectedFailure(std::size_t depth);
  // True once, at the first step after the user asked the job to stop: that
  // step fails, and the abort steps that follow it go through.
  bool StopNow();
  void NoteFailure(const RunContext& run, std::string operation, std::string reason, bool link_lost = false);

  Host& host_;
  std::shared_ptr<Clock> clock_ = std::make_shared<VirtualClock>();
  std::function<void(const std::string&)> display_;
  std::function<void(const std::string&, std::int32_t)> callback_observer_;
  bool tracing_ = false;
  std::vector<std::string> trace_;
  // The runs in progress, innermost last.
  std::vector<RunContext*> runs_;
  // The host is starting a body itself, so its context is no abort method.
  bool host_start_pending_ = false;
  int fail_at_ = 0;
  bool stop_taken_ = false;
  int top_level_steps_ = 0;
  int step_number_ = 0;  // the checked step being carried out (0 in a nested run)
  std::optional<FailedStep> first_failure_;
  bool abort_sequence_ran_ = false;
  // Kept per host variable (registered variables live as long as the host).
  std::unordered_map<const Variable*, std::vector<std::string>> post_read_;
};

// Formats a value for a trace line or a value list: JSON, with floating
// values in their shortest form ("-200", "0.5", "1.1").
std::string TraceValue(const Variant& value);
std::string TraceText(const std::string& text);

}  // namespace host
