/*
 * Runs one method body through a MethodRuntime with tracing on and reports the trace, the host
 * values and device parameters that changed, and one failure line. Both value sets are snapshotted
 * before the runtime is made and again after it has gone out of scope. The failure comes from the
 * first of these that applies: a host error thrown out of Execute, the runtime's first failed
 * step, a requested abort sequence, then a nonzero abort flag.
 */
#include "host/method_trace.h"

#include "host/localized_text.h"
#include "host/method_runtime.h"

namespace host {
namespace {

// The hooks' way of telling the host to stop an upload or a download.
constexpr const char* kAbortProcess = "__DDC__abort_process";

// A value never set counts as 0 (or as the empty text).
bool Same(const Variant& a, const Variant& b) {
  if (a == b) return true;
  auto nothing = [](const Variant& v) {
    // Empty, the empty text and numeric 0 all count as never set.
    return v.IsEmpty() || (v.IsText() ? v.AsText().empty() : v.AsDouble() == 0);
  };
  // An empty value matches only another never-set value, so empty vs 0.0 is the same but empty vs
  // 1 is not.
  if (a.IsEmpty() || b.IsEmpty()) return nothing(a) && nothing(b);
  // Text and a number never match, even when they look alike, as with "0" and 0.
  if (a.IsText() || b.IsText()) return false;
  return a.AsDouble() == b.AsDouble();
}

std::string StepInWords(const std::string& method, const FailedStep& step) {
  // Only a top-level step with a number is reported by position, e.g. "Setup: step 3,
  // SendCommand(171), failed: …"; a nested one names its body instead, e.g. "SendCommand(171) in
  // AbortX".
  std::string where = step.depth == 0 && step.number > 0
                          ? "step " + std::to_string(step.number) + ", " + step.operation
                          : step.operation + " in " + step.method;
  return method + ": " + where + ", failed: " + step.reason;
}

// The reason a hook gave for stopping, with the text its enumeration shows.
std::string StopInWords(Host& host, const std::string& method, std::int64_t reason) {
  std::string text = method + " asked the host to stop (" + kAbortProcess + " = " + std::to_string(reason);
  // The enumeration's description is appended only when the variable, its type, the entry and a
  // non-empty English text are all found.
  if (auto attrs = host.ComputeVariable(kAbortProcess)) {
    if (auto type = attrs->TypeSpec()) {
      if (auto entry = type->EnumValue(static_cast<std::int32_t>(reason))) {
        const std::string shown = ResolveText(entry->Description(), "en");
        if (!shown.empty()) text += ": " + shown;
      }
    }
  }
  return text + ")";
}

}  // namespace

ValueMap SavedValues(Host& host) {
  ValueMap values;
  for (const auto& item : host.registry().items) {
    // Registry items that are not Variables are skipped.
    if (auto v = std::dynamic_pointer_cast<Variable>(item)) values[v->name()] = v->value;
  }
  return values;
}

std::vector<std::string> ChangeLines(const ValueMap& before, const ValueMap& after) {
  std::vector<std::string> lines;
  for (const auto& [name, value] : after) {
    auto it = before.find(name);
    // A name missing from `before` counts as never set; names present only in `before` give no
    // line, since only `after` is walked.
    if (Same(it == before.end() ? Variant() : it->second, value)) continue;
    lines.push_back(name + " = " + TraceValue(value));
  }
  return lines;
}

std::vector<std::string> MethodRunReport::Output() const {
  std::vector<std::string> out = trace;
  out.push_back("--- values");
  out.insert(out.end(), values.begin(), values.end());
  out.push_back("--- device");
  out.insert(out.end(), device.begin(), device.end());
  return out;
}

MethodRunReport RunMethod(Host& host, const MethodRunRequest& request, const DeviceParameters& device) {
  const ValueMap values_before = SavedValues(host);
  // Without a device callback both snapshots are empty, so no device lines appear.
  const ValueMap device_before = device ? device() : ValueMap{};

  MethodRunReport report;
  {
    // The runtime's scope ends before the abort flag and the values are read.
    MethodRuntime runtime(host);
    runtime.SetTracing(true);
    runtime.SetFailAt(request.fail_at);
    if (request.clock) runtime.SetClock(request.clock);
    try {
      runtime.Execute(request.method, request.in_abort);
    } catch (const HostError& e) {
      report.failure = request.method + " stopped: " + e.what();
    } catch (const std::exception&) {
      report.failure = request.method + " stopped on an error inside the host; please report it with this command line";
    }
    report.trace = runtime.trace();
    // An exception's wording takes priority over a failed step or an abort sequence.
    if (report.failure) {
      // The body stopped on a host error, worded above.
    } else if (const auto& step = runtime.first_failure()) {
      report.failure = StepInWords(request.method, *step);
    } else if (runtime.abort_sequence_ran()) {
      report.failure = request.method + " ran its abort sequence";
    }
  }
  // The abort flag is consulted only when nothing else failed; a missing flag or 0 leaves the run
  // successful.
  if (!report.failure) {
    auto flag = host.FindVariable(kAbortProcess);
    if (flag && flag->value.AsInt() != 0) report.failure = StopInWords(host, request.method, flag->value.AsInt());
  }
  report.values = ChangeLines(values_before, SavedValues(host));
  report.device = ChangeLines(device_before, device ? device() : ValueMap{});
  return report;
}

}  // namespace host
