// ddhost run: runs one method body against the connected device and prints
// what the body did, then the host values and device parameters it changed.
#include <iostream>

#include "cli/changes.h"
#include "cli/cli.h"
#include "device/sim_clock.h"
#include "device/simulated_quendal.h"
#include "host/method_runtime.h"

namespace cli {
namespace {

struct RunOptions {
  std::string method;
  bool online = false;
  std::vector<std::string> sets;
  std::vector<std::string> device_sets;
  int fail_at = 0;
};

int Run(const GlobalOptions& options, const RunOptions& opts) {
  auto session = OpenSession(options);
  host::Host& h = *session.host;
  if (!h.registry().Find(opts.method, hostmodel::ItemKind::Method)) {
    throw UsageError("unknown method: " + opts.method);
  }
  ApplySets(h, opts.sets);
  if (opts.online) h.SetValue("loc_isOnline", host::Variant(std::int64_t{1}));
  ApplyDeviceSets(session, opts.device_sets);
  const Values values_before = HostValues(h);
  const Values device_before = DeviceValues(session);

  host::MethodRuntime runtime(h);
  runtime.SetFailAt(opts.fail_at);
  // Delays move the simulated device's time on, so a restart runs out.
  if (session.sim) runtime.SetClock(std::make_shared<device::SimClock>(session.sim));
  auto print_trace = [&] {
    for (const auto& line : runtime.trace()) std::cout << line << '\n';
  };
  try {
    runtime.Execute(opts.method);
  } catch (...) {
    print_trace();
    throw;
  }
  print_trace();
  PrintChanges("values", values_before, HostValues(h));
  PrintChanges("device", device_before, DeviceValues(session));
  return kExitOk;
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
                  "The N-th step the body checks for an abort fails (counted from 1)")
      ->check(CLI::NonNegativeNumber);
  cmd->callback([&options, opts] { options.exit_code = Guard([&] { return Run(options, *opts); }); });
});

}  // namespace
}  // namespace cli
