// ddhost serve: the simulated Quendal behind a HART-IP server (TCP and UDP,
// or TLS with a key file) or on a serial line, so that other hosts (or
// another ddhost with --device hartip://HOST:PORT) can talk to it.
#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>

#include "cli/cli.h"
#include "device/simulated_quendal.h"
#include "host/serve.h"

namespace cli {
namespace {

// Set by the signal handler and passed to ServeLine, which stops when it sees it. The atomic makes
// the write from the handler visible to the serving loop.
std::atomic<bool> stop_serving{false};

// C linkage, because it is installed with std::signal.
extern "C" void StopServing(int) { stop_serving = true; }

struct ServeOptions {
  // 0 lets the system pick a free port, which the start message then shows.
  int port = 5094;
  bool all_interfaces = false;
  std::string serial;
  std::vector<int> polling_addresses;
  std::vector<std::string> device_sets;
};

int Serve(GlobalOptions& options, const ServeOptions& o) {
  // Checked before the narrowing cast to uint16_t below, which would otherwise wrap, e.g. 70000
  // into 4464.
  if (o.port < 0 || o.port > 65535) throw UsageError("--port takes 0 to 65535");
  auto session = OpenSession(options);
  if (!session.sim) throw UsageError("serve offers the simulated device only (--device sim)");
  ApplyDeviceSets(session, o.device_sets);
  // More devices on the same line: each at its own polling address and with
  // its own device id, set up alike.
  std::vector<std::shared_ptr<device::SimulatedQuendal>> devices{session.sim};
  // Keeps each extra session alive for the whole serve, since its devices are used by the frame
  // handler.
  std::vector<Session> more_sessions;
  const std::vector<int> addresses = o.polling_addresses.empty() ? std::vector<int>{} : o.polling_addresses;
  // Starts at 1 because the session's own device is the first. Each extra device gets the first
  // device's id plus i, e.g. 1234 gives 1235 and 1236, so the devices stay distinct on one line.
  for (std::size_t i = 1; i < addresses.size(); ++i) {
    Session more = OpenSession(options);
    ApplyDeviceSets(more, o.device_sets);
    more.sim->Set("device_id", host::Variant(session.sim->Get("device_id").AsInt() + static_cast<std::int64_t>(i)));
    devices.push_back(more.sim);
    more_sessions.push_back(std::move(more));
  }
  // Runs only when addresses were given; otherwise the single device keeps the polling address it
  // already has.
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    devices[i]->Set("polling_address", host::Variant(static_cast<std::int64_t>(addresses[i])));
  }
  // The devices' clocks follow the wall clock between requests.
  auto last = std::chrono::steady_clock::now();
  // Every device is advanced by the time since the previous frame and then handles the frame. The
  // first non-empty reply is returned, so with several answers the earlier device in the list
  // wins.
  host::FrameHandler line = [devices, &last](hart::ByteSpan frame) {
    const auto now = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last);
    last = now;
    hart::Bytes reply;
    for (const auto& d : devices) {
      d->Advance(elapsed);
      auto r = d->Handle(frame);
      if (reply.empty()) reply = std::move(r);
    }
    return reply;
  };
  // SIGINT and SIGTERM only raise the flag, so ServeLine can return normally. SIGPIPE is ignored
  // so that writing to a closed connection does not end the process.
  std::signal(SIGINT, StopServing);
  std::signal(SIGTERM, StopServing);
  std::signal(SIGPIPE, SIG_IGN);
  host::ServeSettings settings;
  settings.port = static_cast<std::uint16_t>(o.port);
  settings.all_interfaces = o.all_interfaces;
  settings.psk_file = options.psk_file;
  settings.serial = o.serial;
  try {
    host::ServeLine(settings, line, stop_serving, [](const std::string& where) {
      // endl flushes, so a script waiting for this line sees the address (and a picked port) at
      // once.
      std::cout << "serving the simulated Quendal on " << where << std::endl;
    });
  } catch (const host::HostError& e) {
    // Server errors become a JobError, so they are reported as a failed job.
    throw JobError(e.what());
  }
  return kExitOk;
}

const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto opts = std::make_shared<ServeOptions>();
  auto* cmd = app.add_subcommand(
      "serve",
      "Offer the simulated Quendal as a HART-IP server (TCP and UDP on one port; TLS only with --psk-file) "
      "or as a slave on a serial line until interrupted; connect with --device hartip://127.0.0.1:PORT");
  cmd->add_option("--port", opts->port, "Port; 0 picks a free one (printed on start)")->capture_default_str();
  cmd->add_flag("--all-interfaces", opts->all_interfaces, "Listen on every interface, not only 127.0.0.1");
  cmd->add_option("--serial", opts->serial, "Answer as a slave on this serial line instead (e.g. /dev/ttyUSB0)");
  cmd->add_option("--polling-address", opts->polling_addresses,
                  "Put a simulated device at this polling address (repeatable: several devices on one line; "
                  "default one device at 0)")
      ->check(CLI::Range(0, 63));
  cmd->add_option("--device-set", opts->device_sets,
                  "Assign a parameter or identity value inside the simulated device first: NAME=VALUE "
                  "(repeatable)");
  cmd->callback([&options, opts] { options.exit_code = Guard([&] { return Serve(options, *opts); }); });
});

}  // namespace
}  // namespace cli
