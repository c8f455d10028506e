// ddhost: the reference host for the Quendal device-description module.
#include <iostream>

#include "cli/cli.h"

namespace cli {
std::vector<CommandSetup>& Commands();
}

int main(int argc, char** argv) {
  CLI::App app{
      "ddhost - reference host for the Quendal device-description module.\n"
      "Loads the module, talks to a device (the built-in simulated Quendal by default)\n"
      "and lets you browse menus, read and edit parameters and run methods.",
      "ddhost"};
  app.require_subcommand(1);
  app.fallthrough();
  cli::GlobalOptions options;
  app.add_option("--module", options.module_path,
                 "Module file to load (default: ../lib/DDCQMV_HF3A90401.so next to ddhost)");
  app.add_option("--device", options.device,
                 "Device to talk to: 'sim' (the built-in simulated Quendal, new in every invocation), "
                 "'sim:FILE' (the simulated Quendal keeping its state in FILE between invocations; "
                 "created with the factory setup when missing, written back after each job) or "
                 "hartip://HOST:PORT")
      ->capture_default_str();
  for (auto& setup : cli::Commands()) setup(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "ddhost: " << e.what() << " (see ddhost --help)\n";
    return cli::kExitUsage;
  }
  return options.exit_code;
}
