// ddhost serve: the simulated Quendal behind a HART-IP server, so that other
// hosts (or another ddhost with --device hartip://HOST:PORT) can talk to it.
#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>

#include "cli/cli.h"
#include "device/simulated_quendal.h"
#include "hart/hartip.h"

namespace cli {
namespace {

std::atomic<bool> stop_serving{false};

extern "C" void StopServing(int) { stop_serving = true; }

struct ServeOptions {
  int port = hart::ip::kDefaultPort;
  bool all_interfaces = false;
  std::vector<std::string> device_sets;
};

int Serve(GlobalOptions& options, const ServeOptions& o) {
  if (o.port < 0 || o.port > 65535) throw UsageError("--port takes 0 to 65535");
  auto session = OpenSession(options);
  if (!session.sim) throw UsageError("serve offers the simulated device only (--device sim)");
  ApplyDeviceSets(session, o.device_sets);
  auto sim = session.sim;
  // The device's clock follows the wall clock between requests.
  auto last = std::chrono::steady_clock::now();
  hart::ip::Server server(static_cast<std::uint16_t>(o.port), [sim, &last](hart::ByteSpan frame) {
    const auto now = std::chrono::steady_clock::now();
    sim->Advance(std::chrono::duration_cast<std::chrono::milliseconds>(now - last));
    last = now;
    return sim->Handle(frame);
  }, o.all_interfaces);
  std::signal(SIGINT, StopServing);
  std::signal(SIGTERM, StopServing);
  std::cout << "serving the simulated Quendal on hartip://" << (o.all_interfaces ? "0.0.0.0" : "127.0.0.1")
            << ":" << server.port() << std::endl;
  server.Run(stop_serving);
  return kExitOk;
}

const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto opts = std::make_shared<ServeOptions>();
  auto* cmd = app.add_subcommand(
      "serve",
      "Offer the simulated Quendal as a HART-IP server (TCP) until interrupted; connect with "
      "--device hartip://127.0.0.1:PORT");
  cmd->add_option("--port", opts->port, "TCP port; 0 picks a free one (printed on start)")
      ->capture_default_str();
  cmd->add_flag("--all-interfaces", opts->all_interfaces, "Listen on every interface, not only 127.0.0.1");
  cmd->add_option("--device-set", opts->device_sets,
                  "Assign a parameter or identity value inside the simulated device first: NAME=VALUE "
                  "(repeatable)");
  cmd->callback([&options, opts] { options.exit_code = Guard([&] { return Serve(options, *opts); }); });
});

}  // namespace
}  // namespace cli
