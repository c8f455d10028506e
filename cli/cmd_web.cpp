// ddhost web: the device's page in a browser (see cli/web.h for who serves it).
#include <memory>

#include "cli/cli.h"
#include "cli/web.h"

namespace cli {
namespace {

// Registers `web`; its WebOptions lives in a shared_ptr captured by the callback, because the CLI
// fills its fields by reference after this lambda has returned.
const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto opts = std::make_shared<WebOptions>();
  auto* cmd = app.add_subcommand(
      "web",
      "Serve the device's page to a browser: identity, menus with live values, editing with the module's "
      "checks and actions, methods, upload and download, linearisation tables, trends and the audit trail. "
      "Online with the device; offline, editing DATASET. Prints the address to open (with its session token)");
  // Optional; when a DATASET is given, the page edits that file offline rather than the device.
  cmd->add_option("DATASET", opts->dataset, "Edit this dataset (as upload makes it) offline instead of the device");
  cmd->add_option("--listen", opts->listen,
                  "Address and port: loopback by default; 0.0.0.0:PORT serves every interface (with a warning); "
                  "port 0 picks a free one")
      ->capture_default_str();
  cmd->add_option("--interval", opts->interval, "Seconds between live samples")->capture_default_str();
  cmd->add_option("--device-set", opts->device_sets,
                  "Assign a parameter or identity value inside the simulated device first: NAME=VALUE (repeatable)");
  // Guard turns what Web returns or throws into the exit code.
  cmd->callback([&options, opts] { options.exit_code = Guard([&] { return Web(options, *opts); }); });
});

}  // namespace
}  // namespace cli
