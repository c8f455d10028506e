#pragma once
// Shared frame of the ddhost commands: global options, the loaded module
// and host, and the exit-status conventions. Commands parse, call a job of
// the host and print; the jobs themselves live in host/.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "host/audit_trail.h"
#include "host/describe.h"
#include "host/host.h"
#include "host/method_runtime.h"
#include "host/transfer.h"

namespace device {
class SimulatedQuendal;
}
namespace hart {
class Transport;
}

namespace cli {

// What --version prints and what datasets name as the host that made them.
inline constexpr const char* kVersion = "ddhost 1.4.188 (Quendal device-description module host)";

// Exit statuses: 0 success, 1 a failure of the job, 2 bad usage.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Bad usage found after parsing (unknown item name, unparsable value).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A failure of the job (device error, refused transfer, module not loadable).
class JobError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct GlobalOptions {
  std::string module_path;  // empty: next to the executable
  std::string device = "sim";
  // How the host reaches a device over a line (HART-IP or a serial modem).
  double connect_timeout = 5.0;   // seconds
  double timeout = 0.0;           // seconds per try; 0: the line's own default
  int retries = 3;
  int address = 0;                // polling address
  std::string tag;                // find the device by its tag instead (command 11)
  std::string psk_file;           // secure HART-IP sessions
  int exit_code = 0;  // set by the command that ran
  char** argv = nullptr;  // this process's command line, as main received it
};

// The module loaded and a host initialised on an empty model.
struct Session {
  std::unique_ptr<host::LoadedModule> module;
  std::unique_ptr<host::Host> host;
  // The built-in simulated device when --device is sim or sim:FILE (null otherwise).
  std::shared_ptr<device::SimulatedQuendal> sim;
  // With sim:FILE: writes the device's state back to FILE when the session
  // ends, after a failed job as well (the device is what it is).
  std::shared_ptr<void> sim_state_keeper;
};

// Whether a command talks to the device. Jobs that only compute items from
// host values (describe, menu) build no device at all: making the simulated
// Quendal costs more than describing every item.
enum class DeviceUse { Connect, None };

// Loads the module, initialises the host and, for DeviceUse::Connect,
// connects the device named by --device (a simulated Quendal, new or taken
// up from its state file, or a HART-IP server reached on first use) through
// the host's command link. Throws UsageError for a device that cannot be
// named (whether it is used or not), JobError for a state file that cannot
// be read or is damaged (the file is then left as it is), or that another
// run holds longer than --connect-timeout.
Session OpenSession(const GlobalOptions& options, DeviceUse use = DeviceUse::Connect);

// The lock file beside a sim:FILE state file (FILE once its links are
// followed, and ".lock"): a run holds it while it has the device.
std::string SimLockPath(const std::string& state);
// Refuses (UsageError) an output file that is the sim:FILE state file or its
// lock, under any name: the state written back after the job would take its
// place. `option` names where the user gave it ("--out").
void RefuseStateFileAsOutput(const GlobalOptions& options, const std::string& output, const std::string& option);
// A command's exit status once what it printed has reached standard output:
// output that could not be written turns success into a failure, with one
// line on standard error (a failure keeps its own status and line).
int CheckedStandardOutput(int code);

// The line named by --device with the timing options (null for sim).
std::shared_ptr<hart::Transport> OpenLine(const GlobalOptions& options);

// Applies NAME=VALUE assignments to host variables, each value read by the
// variable's own type; throws UsageError.
void ApplySets(host::Host& host, const std::vector<std::string>& sets);
// Applies NAME=VALUE assignments to the simulated device's parameters and
// identity values, all or none; throws UsageError (unknown name, value the
// type cannot hold, or no simulated device).
void ApplyDeviceSets(Session& session, const std::vector<std::string>& sets);
// The variable a user names by its name or by its label in any of the
// module's languages (any case); a label several variables share, or a name
// that matches nothing, is bad usage (UsageError) with the candidates or the
// closest names.
std::string VariableNamed(host::Host& host, const std::string& text);
// Splits NAME=VALUE; throws UsageError.
std::pair<std::string, std::string> SplitAssignment(const std::string& text);

// A session with its method runtime (delays on the simulated device's
// clock) and the host's jobs over the device; --set and --device-set applied.
struct Job {
  Session session;
  std::unique_ptr<host::MethodRuntime> runtime;
  std::unique_ptr<host::DeviceJobs> jobs;

  // Every value written into the device while it lives goes to the audit
  // log (see Audit); made last, it goes first and gives the link back.
  std::unique_ptr<host::AuditTrail> audit;

  Job(const GlobalOptions& options, const std::vector<std::string>& sets,
      const std::vector<std::string>& device_sets);
  ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  host::Host& host() { return *session.host; }
  // From here on, every parameter written goes to the audit log under
  // `job_name`; a log that cannot be opened fails the job before anything
  // is written (JobError).
  void Audit(const std::string& job_name);
  // Throws JobError when a record could not be kept: the device took the
  // values, but the job did not leave the trail it must.
  void EndAudit();
  // The same failure as a line instead (nullopt when every record was
  // kept), for a job that still has its document to print: the document
  // then carries it as its "error".
  std::optional<std::string> CloseAudit();
  // Prints the methods' trace to standard error (with --trace) and clears it.
  void FlushTrace(bool trace);
};

// A subcommand: adds itself to the app and returns the action to run when chosen.
using CommandSetup = std::function<void(CLI::App& app, GlobalOptions& options)>;
bool RegisterCommand(CommandSetup setup);

// Runs a command body with the exit conventions above: one line on standard
// error for a failure, and with `json` also {"error": TEXT} on standard
// output (unless the body printed its own document already).
int Guard(const std::function<int()>& body, bool json = false);
// Prints one JSON document on standard output.
void PrintJson(const host::Json& doc);
// Whether a document has been printed by this invocation.
bool JsonPrinted();

}  // namespace cli
