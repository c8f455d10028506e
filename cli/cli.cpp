#include "cli/cli.h"

#include <iostream>

#include "device/sim_transport.h"
#include "hart/hartip.h"
#include "host/command_link.h"

namespace cli {

std::vector<CommandSetup>& Commands() {
  static std::vector<CommandSetup> commands;
  return commands;
}

bool RegisterCommand(CommandSetup setup) {
  Commands().push_back(std::move(setup));
  return true;
}

Session OpenSession(const GlobalOptions& options) {
  Session s;
  const std::string path = options.module_path.empty() ? host::DefaultModulePath() : options.module_path;
  try {
    s.module = host::LoadedModule::Load(path);
  } catch (const host::HostError& e) {
    throw JobError(e.what());
  }
  s.host = std::make_unique<host::Host>(*s.module);
  s.host->Initialize();
  std::shared_ptr<hart::Transport> transport;
  if (options.device == "sim") {
    s.sim = std::make_shared<device::SimulatedQuendal>(*s.module);
    transport = std::make_shared<device::SimTransport>(s.sim);
  } else if (auto endpoint = hart::ip::ParseUrl(options.device)) {
    transport = std::make_shared<hart::ip::Client>(*endpoint);
  } else {
    throw UsageError("unknown device '" + options.device + "' (use sim or hartip://HOST:PORT)");
  }
  s.host->SetCommandLink(std::make_shared<host::HartCommandLink>(*s.host, transport));
  return s;
}

void ApplyDeviceSets(Session& session, const std::vector<std::string>& sets) {
  for (const auto& text : sets) {
    auto [name, value] = SplitAssignment(text);
    if (!session.sim) throw UsageError("--device-set needs the simulated device (--device sim)");
    try {
      session.sim->Set(name, value);
    } catch (const std::invalid_argument& e) {
      throw UsageError(std::string("--device-set: ") + e.what());
    }
  }
}

std::pair<std::string, host::Variant> SplitAssignment(const std::string& text) {
  auto eq = text.find('=');
  if (eq == std::string::npos || eq == 0) {
    throw UsageError("expected NAME=VALUE, got '" + text + "'");
  }
  return {text.substr(0, eq), host::ParseValue(std::string_view(text).substr(eq + 1))};
}

void ApplySets(host::Host& host, const std::vector<std::string>& sets) {
  for (const auto& s : sets) {
    auto [name, value] = SplitAssignment(s);
    if (!host.FindVariable(name)) throw UsageError("unknown variable in --set: " + name);
    host.SetValue(name, std::move(value));
  }
}

int Guard(const std::function<int()>& body) {
  try {
    return body();
  } catch (const UsageError& e) {
    std::cerr << "ddhost: " << e.what() << '\n';
    return kExitUsage;
  } catch (const JobError& e) {
    std::cerr << "ddhost: " << e.what() << '\n';
    return kExitFailure;
  } catch (const std::exception& e) {
    std::cerr << "ddhost: " << e.what() << '\n';
    return kExitFailure;
  }
}

}  // namespace cli
