// ddhost run: runs one method body against the connected device and prints
// what the body did, then the host values and device parameters it changed.
// It exits 1 when a step failed, the abort sequence ran or the method asked
// the host to stop, naming the first failed step.
#include <charconv>
#include <iostream>

#include "cli/changes.h"
#include "cli/cli.h"
#include "cli/sim_clock.h"
#include "cli/stop_signals.h"
#include "device/simulated_quendal.h"
#include "host/file_io.h"
#include "host/identity_check.h"
#include "host/method_trace.h"

namespace cli {
namespace {

struct RunOptions {
  std::string method;
  bool online = false;
  std::vector<std::string> sets;
  std::vector<std::string> device_sets;
  std::string fail_at;  // a step number from 1, as typed
};

// The step --fail-at names; 0 when the option was not given.
int FailAtStep(const std::string& text) {
  if (text.empty()) return 0;
  int step = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), step);
  if (error != std::errc() || end != text.data() + text.size() || step < 1) {
    throw UsageError("--fail-at takes a step number from 1, not '" + text + "'");
  }
  return step;
}

int Run(const GlobalOptions& options, const RunOptions& opts) {
  host::MethodRunRequest request;
  request.method = opts.method;
  request.fail_at = FailAtStep(opts.fail_at);

  auto session = OpenSession(options);
  host::Host& h = *session.host;
  if (!h.registry().Find(opts.method, hostmodel::ItemKind::Method)) {
    throw UsageError("unknown method: " + opts.method);
  }
  ApplySets(h, opts.sets);
  if (opts.online) h.SetValue("loc_isOnline", host::Variant(std::int64_t{1}));
  ApplyDeviceSets(session, opts.device_sets);
  // Delays move the simulated device's time on, so a restart runs out.
  if (session.sim) request.clock = std::make_shared<cli::SimClock>(session.sim);
  // An online method writes parameters: the device must be the one the
  // module describes before the method's first frame. Its identity stays
  // out of the values the run reports. A device that does not answer yet is
  // checked before each command until it does; the run shows what failed.
  if (opts.online && h.shared_command_link()) {
    auto checking = std::make_shared<host::CheckingLink>(h, h.shared_command_link());
    if (auto why = checking->Check()) throw JobError("run " + opts.method + ": " + *why);
    h.SetCommandLink(checking);
  }

  // A method may write parameters into the device: each goes to the audit log.
  std::unique_ptr<host::AuditTrail> trail;
  StopAtNextStepOnSignals();  // a method stopped by Ctrl-C runs its abort method
  try {
    trail = std::make_unique<host::AuditTrail>(h, "run " + opts.method);
  } catch (const host::FileError& e) {
    throw JobError(e.what());
  }
  const auto report = host::RunMethod(h, request, [&] { return DeviceValues(session); });
  for (const auto& line : report.Output()) std::cout << line << '\n';
  std::cout.flush();
  for (const auto& f : trail->failures()) std::cerr << "ddhost: " << f << '\n';
  if (report.failure) {
    std::cerr << "ddhost: " << *report.failure << '\n';
    return kExitFailure;
  }
  return trail->failures().empty() ? kExitOk : kExitFailure;
}

const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto* cmd = app.add_subcommand(
      "run", "Run one method body against the device and print its trace and what it changed");
  auto opts = std::make_shared<RunOptions>();
  cmd->add_option("METHOD", opts->method, "Method to run")->required();
  cmd->add_flag("--online", opts->online, "Online work: loc_isOnline is 1 before the run");
  cmd->add_option("--set", opts->sets, "Assign a host variable first: NAME=VALUE (repeatable)");
  cmd->add_option("--device-set", opts->device_sets,
                  "Assign a parameter of the simulated device first: NAME=VALUE (repeatable)");
  cmd->add_option("--fail-at", opts->fail_at,
                  "The N-th step the body checks for an abort fails (counted from 1)");
  cmd->callback([&options, opts] { options.exit_code = Guard([&] { return Run(options, *opts); }); });
});

}  // namespace
}  // namespace cli
