#include "cli/cli.h"

#include <filesystem>
#include <iostream>

#include <cmath>

#include "device/sim_transport.h"
#include "host/command_link.h"
#include "host/file_io.h"
#include "host/transports.h"

namespace cli {
namespace {

constexpr std::string_view kSimFilePrefix = "sim:";
bool sim_state_lost = false;

// Writes the simulated device's state back to its file when the job ends.
class SimStateKeeper {
 public:
  SimStateKeeper(std::shared_ptr<device::SimulatedQuendal> sim, std::string path)
      : sim_(std::move(sim)), path_(std::move(path)) {}
  SimStateKeeper(const SimStateKeeper&) = delete;
  SimStateKeeper& operator=(const SimStateKeeper&) = delete;
  ~SimStateKeeper() {
    try {
      host::WriteFileWhole(path_, sim_->SaveState());
    } catch (const host::FileError& e) {
      std::cerr << "ddhost: the simulated device's state was not kept: " << e.what() << '\n';
      sim_state_lost = true;
    }
  }

 private:
  std::shared_ptr<device::SimulatedQuendal> sim_;
  std::string path_;
};

// The simulated device of sim:FILE: taken up from FILE, or new with the
// factory setup when FILE does not exist yet.
std::shared_ptr<device::SimulatedQuendal> OpenSimFile(const std::string& path) {
  auto sim = std::make_shared<device::SimulatedQuendal>();
  std::error_code missing;
  if (!std::filesystem::exists(path, missing) && !missing) return sim;
  const std::string text = [&] {
    try {
      return host::ReadFileWhole(path);
    } catch (const host::FileError& e) {
      throw JobError(std::string("the simulated device's state: ") + e.what());
    }
  }();
  try {
    sim->LoadState(text);
  } catch (const std::invalid_argument& e) {
    throw JobError("the simulated device's state file '" + path + "' cannot be used: " + e.what() +
                   "; move it away to start from the factory setup");
  }
  return sim;
}

}  // namespace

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
    s.sim = std::make_shared<device::SimulatedQuendal>();
    transport = std::make_shared<device::SimTransport>(s.sim);
  } else if (options.device.starts_with(kSimFilePrefix)) {
    const std::string path = options.device.substr(kSimFilePrefix.size());
    if (path.empty() || path == "-") throw UsageError("sim:FILE needs the name of a state file");
    s.sim = OpenSimFile(path);
    s.sim_state_keeper = std::make_shared<SimStateKeeper>(s.sim, path);
    transport = std::make_shared<device::SimTransport>(s.sim);
  } else {
    transport = OpenLine(options);
  }
  host::LinkOptions link;
  link.polling_address = static_cast<std::uint8_t>(options.address);
  link.tag = options.tag;
  s.host->SetCommandLink(std::make_shared<host::HartCommandLink>(*s.host, transport, link));
  return s;
}

std::shared_ptr<hart::Transport> OpenLine(const GlobalOptions& options) {
  if (options.device == "sim") return nullptr;
  if (!host::IsLineUrl(options.device)) {
    throw UsageError("unknown device '" + options.device +
                     "' (use sim, sim:FILE, hartip://HOST:PORT, hartip+udp://HOST:PORT or serial:PATH)");
  }
  auto ms = [](double seconds) { return std::chrono::milliseconds(std::lround(seconds * 1000.0)); };
  host::LineSettings settings;
  settings.timing.connect_timeout = ms(options.connect_timeout);
  if (options.timeout > 0) settings.timing.timeout = ms(options.timeout);
  settings.timing.retries = options.retries;
  settings.psk_file = options.psk_file;
  try {
    return host::OpenTransport(options.device, settings);
  } catch (const host::HostError& e) {
    throw JobError(e.what());
  }
}

void ApplyDeviceSets(Session& session, const std::vector<std::string>& sets) {
  const std::string before = session.sim && !sets.empty() ? session.sim->SaveState() : std::string();
  try {
    for (const auto& text : sets) {
      auto [name, value] = SplitAssignment(text);
      if (!session.sim) throw UsageError("--device-set needs the simulated device (--device sim)");
      try {
        session.sim->Set(name, value);
      } catch (const std::invalid_argument& e) {
        throw UsageError(std::string("--device-set: ") + e.what());
      }
    }
  } catch (const UsageError&) {
    // Bad usage changes nothing, in the device nor in its state file.
    if (session.sim) session.sim->LoadState(before);
    throw;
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
    const int code = body();
    // A job that could not keep the simulated device's state did not do all it should.
    return code == kExitOk && sim_state_lost ? kExitFailure : code;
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
