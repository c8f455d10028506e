#include "cli/cli.h"

#include "host/item_lookup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <thread>

#include "cli/sim_clock.h"
#include "cli/stop_signals.h"
#include "device/sim_transport.h"
#include "host/command_link.h"
#include "host/file_io.h"
#include "host/transports.h"
#include "host/typed_value.h"

namespace cli {
namespace {

constexpr std::string_view kSimFilePrefix = "sim:";
bool sim_state_lost = false;
bool json_printed = false;

// Holds the simulated device of one state file for this run: an exclusive
// lock on FILE.lock beside it, from before the state is loaded until it is
// written back, so two runs cannot each change their own copy and the later
// one undo the earlier. The lock is on a file of its own because the state
// file is replaced by a rename, and a lock on the old file would hold
// nothing. Runs of this process (serve with several devices) share it.
class SimFileLock {
 public:
  static std::shared_ptr<SimFileLock> Take(const std::string& state, double timeout_seconds) {
    static std::map<std::string, std::weak_ptr<SimFileLock>> held;
    const std::string path = SimLockPath(state);
    if (auto kept = held[path].lock()) return kept;
    auto refuse = [&](const std::string& reason) {
      throw JobError("cannot use the simulated device's state file '" + state + "': " + reason);
    };
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    // No lock file beside FILE: no temporary file either, so no run can
    // keep a state there to lose; the job runs and says its state was not kept.
    if (fd < 0) return nullptr;
    auto lock = std::shared_ptr<SimFileLock>(new SimFileLock(fd));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) refuse("'" + path + "' is no lock file");
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(std::lround(timeout_seconds * 1000.0));
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) refuse(std::string("it cannot be locked (") + std::strerror(errno) + ")");
      if (std::chrono::steady_clock::now() >= deadline) {
        throw JobError("the simulated device in '" + state +
                       "' is in use by another ddhost run; try again when it has finished");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    held[path] = lock;
    return lock;
  }
  ~SimFileLock() { ::close(fd_); }
  SimFileLock(const SimFileLock&) = delete;
  SimFileLock& operator=(const SimFileLock&) = delete;

 private:
  explicit SimFileLock(int fd) : fd_(fd) {}
  int fd_;
};

// Writes the simulated device's state back to its file when the job ends,
// then lets the next run have the device.
class SimStateKeeper {
 public:
  SimStateKeeper(std::shared_ptr<device::SimulatedQuendal> sim, std::string path, std::shared_ptr<SimFileLock> lock)
      : sim_(std::move(sim)), path_(std::move(path)), lock_(std::move(lock)) {}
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
  std::shared_ptr<SimFileLock> lock_;  // released after the state is written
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

std::string SimLockPath(const std::string& state) { return host::FollowLinks(state) + ".lock"; }

void RefuseStateFileAsOutput(const GlobalOptions& options, const std::string& output, const std::string& option) {
  if (output.empty() || output == "-" || !options.device.starts_with(kSimFilePrefix)) return;
  const std::string state = options.device.substr(kSimFilePrefix.size());
  if (state.empty() || state == "-") return;
  namespace fs = std::filesystem;
  auto where = [](const std::string& p) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(host::FollowLinks(p), ec);
    return (ec ? fs::path(p) : absolute).lexically_normal();
  };
  const fs::path out = where(output);
  for (const std::string& kept : {state, SimLockPath(state)}) {
    std::error_code ec;
    // The same file under two names (a hard link, a folder reached two ways) counts too.
    if (out == where(kept) || fs::equivalent(output, kept, ec)) {
      throw UsageError(option + " '" + output + "' is the file the simulated device keeps its state in (--device " +
                       options.device + "); name another file");
    }
  }
}

int CheckedStandardOutput(int code) {
  std::cout.flush();
  if (std::cout || code != kExitOk) return code;
  std::cerr << "ddhost: cannot write to standard output\n";
  return kExitFailure;
}

std::vector<CommandSetup>& Commands() {
  static std::vector<CommandSetup> commands;
  return commands;
}

bool RegisterCommand(CommandSetup setup) {
  Commands().push_back(std::move(setup));
  return true;
}

// The same usage errors for a device that cannot be named, whether the
// command then talks to it or not.
void CheckDeviceName(const GlobalOptions& options) {
  if (options.device == "sim") return;
  if (options.device.starts_with(kSimFilePrefix)) {
    const std::string path = options.device.substr(kSimFilePrefix.size());
    if (path.empty() || path == "-") throw UsageError("sim:FILE needs the name of a state file");
    return;
  }
  if (!host::IsLineUrl(options.device)) {
    throw UsageError("unknown device '" + options.device +
                     "' (use sim, sim:FILE, hartip://HOST:PORT, hartip+udp://HOST:PORT or serial:PATH)");
  }
}

Session OpenSession(const GlobalOptions& options, DeviceUse use) {
  CheckDeviceName(options);
  Session s;
  const std::string path = options.module_path.empty() ? host::DefaultModulePath() : options.module_path;
  try {
    s.module = host::LoadedModule::Load(path);
  } catch (const host::HostError& e) {
    throw JobError(e.what());
  }
  s.host = std::make_unique<host::Host>(*s.module);
  s.host->Initialize();
  if (use == DeviceUse::None) return s;
  std::shared_ptr<hart::Transport> transport;
  if (options.device == "sim") {
    s.sim = std::make_shared<device::SimulatedQuendal>();
    transport = std::make_shared<device::SimTransport>(s.sim);
  } else if (options.device.starts_with(kSimFilePrefix)) {
    const std::string path = options.device.substr(kSimFilePrefix.size());
    if (path.empty() || path == "-") throw UsageError("sim:FILE needs the name of a state file");
    // A state file is a file: its lock is never made beside a device.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      throw JobError("the simulated device's state: cannot read '" + path + "': " + host::NotAFile(info.st_mode));
    }
    auto lock = SimFileLock::Take(path, options.connect_timeout);
    s.sim = OpenSimFile(path);
    s.sim_state_keeper = std::make_shared<SimStateKeeper>(s.sim, path, std::move(lock));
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
      auto [name, typed] = SplitAssignment(text);
      if (!session.sim) throw UsageError("--device-set needs the simulated device (--device sim)");
      try {
        session.sim->Set(name, host::ParseValue(typed));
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

std::string VariableNamed(host::Host& host, const std::string& text) {
  if (host.FindVariable(text)) return text;
  try {
    return host::ResolveVariableName(host, text);
  } catch (const std::invalid_argument& e) {
    throw UsageError(e.what());
  }
}

std::pair<std::string, std::string> SplitAssignment(const std::string& text) {
  auto eq = text.find('=');
  if (eq == std::string::npos || eq == 0) {
    throw UsageError("expected NAME=VALUE, got '" + text + "'");
  }
  return {text.substr(0, eq), text.substr(eq + 1)};
}

void ApplySets(host::Host& host, const std::vector<std::string>& sets) {
  for (const auto& s : sets) {
    auto [named, typed] = SplitAssignment(s);
    std::string name;
    try {
      name = VariableNamed(host, named);
    } catch (const UsageError& e) {
      throw UsageError(std::string("--set: ") + e.what());
    }
    try {
      host.SetValue(name, host::ReadTyped(host, name, typed));
    } catch (const host::ValueError& e) {
      throw UsageError(std::string("--set: ") + e.what());
    }
  }
}

Job::Job(const GlobalOptions& options, const std::vector<std::string>& sets,
         const std::vector<std::string>& device_sets)
    : session(OpenSession(options)) {
  // The temperature actions copy these texts into an input's unit; the
  // module never assigns them, so the host gives them their units.
  for (auto [name, text] : {std::pair{"loc_Celsuis_string", "°C"}, {"loc_Fahrenheit_string", "°F"},
                            {"loc_Kelvin_string", "K"}}) {
    session.host->SetValue(name, host::Variant(std::string(text)));
  }
  ApplySets(*session.host, sets);
  ApplyDeviceSets(session, device_sets);
  runtime = std::make_unique<host::MethodRuntime>(*session.host);
  if (session.sim) runtime->SetClock(std::make_shared<cli::SimClock>(session.sim));
  jobs = std::make_unique<host::DeviceJobs>(*session.host, *runtime);
}

Job::~Job() {
  // A job that failed on its way still says which records it could not keep.
  if (audit) {
    for (const auto& f : audit->failures()) std::cerr << "ddhost: " << f << '\n';
  }
}

void Job::Audit(const std::string& job_name) {
  if (audit) return;  // one trail per job: a second would unwrap the first on its way
  // A job that writes into the device is not cut off half-way by Ctrl-C.
  StopAtNextStepOnSignals();
  try {
    audit = std::make_unique<host::AuditTrail>(*session.host, job_name);
  } catch (const host::FileError& e) {
    throw JobError(e.what());
  }
}

std::optional<std::string> Job::CloseAudit() {
  if (!audit || audit->failures().empty()) return std::nullopt;
  const std::string first = audit->failures().front();
  audit.reset();
  return first + " (the device took the values; the audit log lacks them)";
}

void Job::EndAudit() {
  if (auto lost = CloseAudit()) throw JobError(*lost);
}

void Job::FlushTrace(bool trace) {
  if (trace) {
    for (const auto& line : runtime->trace()) std::cerr << line << '\n';
  }
  runtime->ClearTrace();
}

void PrintJson(const host::Json& doc) {
  std::cout << doc.dump(-1, ' ', false, host::Json::error_handler_t::replace) << '\n';
  json_printed = true;
}

bool JsonPrinted() { return json_printed; }

int Guard(const std::function<int()>& body, bool json) {
  auto fail = [json](int code, const std::string& text) {
    std::cerr << "ddhost: " << text << '\n';
    if (json && !json_printed) PrintJson({{"error", text}});
    return code;
  };
  try {
    const int code = body();
    // A job that could not keep the simulated device's state did not do all it should.
    return code == kExitOk && sim_state_lost ? kExitFailure : code;
  } catch (const UsageError& e) {
    return fail(kExitUsage, e.what());
  } catch (const host::ValueError& e) {
    return fail(kExitUsage, e.what());
  } catch (const JobError& e) {
    return fail(kExitFailure, e.what());
  } catch (const host::JobFailure& e) {
    return fail(kExitFailure, e.what());
  } catch (const host::FileError& e) {
    return fail(kExitFailure, e.what());
  } catch (const host::HostError& e) {
    return fail(kExitFailure, e.what());
  } catch (const std::exception&) {
    // A library's own text means nothing to a technician.
    return fail(kExitFailure, "the job stopped on an unexpected internal error; nothing more is known");
  }
}

}  // namespace cli
