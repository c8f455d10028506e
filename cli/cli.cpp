#include "cli/cli.h"

#include <iostream>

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
  return s;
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
