// ddhost: the reference host for the Quendal device-description module.
#include <iostream>

#include "cli/cli.h"

namespace cli {
// Each setup registers one subcommand on the app and binds its options to the shared
// GlobalOptions; all of them run before the command word is checked.
std::vector<CommandSetup>& Commands();
}

namespace {


// The first word that is neither an option nor an option's value: the command.
std::string CommandWord(const CLI::App& app, int argc, char** argv) {
  // Scans argv after the program name. An argument not starting with "-" is the command.
  // "--timeout=2" carries its value and is skipped alone, while "--timeout 2" matches an option
  // that takes a value (type size above 0), so i also skips "2". Example: "ddhost --address 3 read
  // X" gives "read". Only the top-level options are consulted.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("-", 0) != 0) return a;
    if (a.find('=') != std::string::npos) continue;
    for (const CLI::Option* option : app.get_options()) {
      if (option->check_name(a) && option->get_type_size() > 0) {
        ++i;
        break;
      }
    }
  }
  // With no command word, the check in main is skipped and the parser reports the missing
  // subcommand.
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "ddhost - reference host for the Quendal device-description module.\n"
      "Loads the module, talks to a device (the built-in simulated Quendal by default)\n"
      "and lets you browse menus, read and edit parameters and run methods.",
      "ddhost"};
  // Exactly one command is required; fallthrough lets global options such as --device also appear
  // after the command word.
  app.require_subcommand(1);
  app.fallthrough();
  app.set_version_flag("--version", cli::kVersion);
  cli::GlobalOptions options;
  // Kept so that the web command can pass the same command line to ddhost-web through execv.
  options.argv = argv;
  app.add_option("--module", options.module_path,
                 "Module file to load (default: ../lib/DDCQMV_HF3A90401.so next to ddhost)");
  app.add_option("--device", options.device,
                 "Device to talk to: 'sim' (the built-in simulated Quendal, new in every invocation), "
                 "'sim:FILE' (the simulated Quendal keeping its state in FILE between invocations; "
                 "created with the factory setup when missing, written back after each job; one run at a "
                 "time has it, others wait up to --connect-timeout), "
                 "hartip://HOST:PORT, hartip+udp://HOST:PORT or serial:PATH (a HART modem)")
      ->capture_default_str();
  app.add_option("--connect-timeout", options.connect_timeout,
                 "Seconds to wait for a HART-IP connection and session")
      ->check(CLI::Range(0.1, 600.0))
      ->capture_default_str();
  // No default is captured for help, since the default differs by connection and is described in
  // the text.
  app.add_option("--timeout", options.timeout,
                 "Seconds one try waits for the device's answer (fractions allowed; default 1 over HART-IP, "
                 "the HART master's 0.3 on a serial line)")
      ->check(CLI::Range(0.01, 600.0));
  app.add_option("--retries", options.retries, "Tries after the first before the device counts as silent")
      ->check(CLI::Range(0, 20))
      ->capture_default_str();
  app.add_option("--address", options.address, "Polling address of the device on a multi-drop line (0-63)")
      ->check(CLI::Range(0, 63))
      ->capture_default_str();
  app.add_option("--tag", options.tag, "Find the device by its tag (command 11) instead of its polling address");
  app.add_option("--psk-file", options.psk_file,
                 "Key file for a secure HART-IP session (version 2, TLS with a pre-shared key); "
                 "one line IDENTITY:HEXKEY, readable by its owner only");
  for (auto& setup : cli::Commands()) setup(app, options);
  const std::string word = CommandWord(app, argc, argv);
  if (!word.empty()) {
    bool known = false;
    // Matches by primary name only, against every registered subcommand (the filter accepts all).
    for (const auto* sub : app.get_subcommands([](CLI::App*) { return true; })) known = known || sub->get_name() == word;
    // An unknown word gets this message and the usage exit code before the parser sees it.
    if (!known) {
      std::cerr << "ddhost: '" << word << "' is not a ddhost command; see ddhost --help for the commands\n";
      return cli::kExitUsage;
    }
  }
  // The exit status comes afterwards from options.exit_code, which the chosen command's setup code
  // is left to set.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // Help and version requests are CLI11 exceptions; app.exit prints them and its code goes
    // through the same output check as a normal run.
    return cli::CheckedStandardOutput(app.exit(e));
  } catch (const CLI::CallForAllHelp& e) {
    return cli::CheckedStandardOutput(app.exit(e));
  } catch (const CLI::CallForVersion& e) {
    return cli::CheckedStandardOutput(app.exit(e));
  } catch (const CLI::ParseError& e) {
    std::cerr << "ddhost: " << e.what() << " (see ddhost --help)\n";
    return cli::kExitUsage;
  }
  return cli::CheckedStandardOutput(options.exit_code);
}
