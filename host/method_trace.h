#pragma once
// One method run as the host reports it: the trace of every operation the
// body performed, then the host values and the device parameters the run
// changed, and whether the run did all it set out to do.
//
// A run succeeded only when no step failed, no abort sequence ran and
// __DDC__abort_process is 0 at its end; otherwise `failure` says, in one
// line, which step failed first (or why the method asked the host to stop).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/host.h"

namespace host {

using ValueMap = std::map<std::string, Variant>;

// Every variable's saved value, by name.
ValueMap SavedValues(Host& host);

// "NAME = VALUE" (the value as JSON) for every name whose value differs
// between `before` and `after`, by name. A value never set counts as 0, or
// as the empty text.
std::vector<std::string> ChangeLines(const ValueMap& before, const ValueMap& after);

struct MethodRunRequest {
  std::string method;
  int fail_at = 0;        // the N-th checked step of the top-level run fails (0: none)
  bool in_abort = false;  // run the body in abort mode, as an abort method
  std::shared_ptr<Clock> clock;  // what delays and retries wait on (null: a virtual clock)
};

struct MethodRunReport {
  std::vector<std::string> trace;
  std::vector<std::string> values;  // changed host values
  std::vector<std::string> device;  // changed device parameters
  std::optional<std::string> failure;

  bool ok() const { return !failure.has_value(); }
  // The whole report as `ddhost run` prints it: the trace, "--- values",
  // the changed values, "--- device", the changed parameters.
  std::vector<std::string> Output() const;
};

// The device's parameters by name, as the device holds them now (an empty
// map where the device cannot be looked into).
using DeviceParameters = std::function<ValueMap()>;

// Runs one method body on `host` (which holds the run's settings and is
// connected to the device) and reports it.
MethodRunReport RunMethod(Host& host, const MethodRunRequest& request, const DeviceParameters& device);

}  // namespace host
