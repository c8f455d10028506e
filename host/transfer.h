#pragma once
// The host's jobs over a connected device: connecting, uploading the
// device's configuration, downloading a configuration into it, and editing
// one value with the actions the device description attaches to it.
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/method_runtime.h"
#include "host/progress.h"

namespace host {

// Parameter index of every indexed variable, as the module's
// variable_array_val maps them.
std::map<std::string, std::int64_t> ParameterIndexes(Host& host);

// A job that could not do all that was asked; the text says what failed and
// what to do, in the user's words.
class JobFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Step {
  std::string variable;
  std::int64_t index = -1;  // -1: a host variable without index (not sent)
  bool ok = true;
  bool skipped = false;  // read only for the host: not written
  std::string message;
  int response_code = -1;
  bool link_lost = false;  // no reply came, or the connection failed
  bool stopped = false;    // the user asked the job to stop before this step
};

struct TransferReport {
  // A hook refused the transfer: the value of __DDC__abort_process and its text.
  std::int64_t abort_reason = 0;
  std::string abort_text;
  // A step of the check hook failed (no answer, an error response code, a
  // command the device does not know): the check is not complete.
  std::string check_failure;
  std::vector<Step> steps;
  bool refused() const { return abort_reason != 0 || !check_failure.empty(); }
  std::string RefusalText() const { return abort_reason != 0 ? abort_text : check_failure; }
  std::size_t failures() const;
  // The step at which the link was lost, if it was.
  const Step* LinkLost() const;
  // The step before which the user asked the job to stop, if one did.
  const Step* Stopped() const;
};

// A maker and model other than the module describes: what was found and
// what the module describes, in words ("manufacturer 243, device type 170").

class DeviceJobs {
 public:
  DeviceJobs(Host& host, MethodRuntime& runtime);

  // Command 0, then the post-read actions of what it stored (the device's
  // identity makes the host's work online). The reason on failure.
  std::optional<std::string> Connect();
  // Whether the connected device is the one the module describes: the
  // manufacturer and device type (from HART 6 on, the expanded device type)
  // of the command-0 reply, read by the device's universal revision, against
  // the entries the module gives manufacturer_id and device_type (see
  // host/identity_check.h). The reason when not.
  std::optional<std::string> CheckIdentity();
  // Connect, then CheckIdentity: what every job that reads or writes
  // parameters does first.
  std::optional<std::string> Attach();
  // Reads one parameter with command 170 (or writes it with 171) under its index.
  Step Read(const std::string& variable);
  Step Write(const std::string& variable);

  // __DDC__init_upload, then every entry of upload_variables in order, read
  // from the device; the post-read actions of what was read run once the
  // whole configuration is in the host, so they see the device's values.
  // Stops at once when the link is lost.
  TransferReport Upload();
  // __DDC__init_download, then every entry of download_variables written in
  // order (those the host shows read only are skipped, as for a user), then
  // __DDC__post_download. A failed write ends the writing (the closing step
  // still runs unless the link is lost); a failed step of the check hook
  // refuses the download, and the closing step then takes the device out
  // of download mode if the hook had put it there.
  TransferReport Download();
  // The same, writing only the variables of `only` (the hooks still run).
  TransferReport Download(const std::set<std::string>& only);

  // Assigns the value; online (after Connect) writes it to the device and
  // runs its post-write actions; then runs its post-edit actions.
  Step Edit(const std::string& variable, const Variant& value, bool online);

  // The text the host shows for a value of an enumerated variable.
  std::string EnumText(const std::string& variable, std::int64_t value);
  // The variables a transfer menu (upload_variables, download_variables)
  // lists for the present values, in order. Kept until the next call with
  // the same menu: a menu's list depends only on the values its
  // computation reads, so it is computed again only when one of them changed.
  const std::vector<std::string>& MenuVariables(const std::string& menu);
  // The same, computed through the module every time.
  std::vector<std::string> ComputeMenuVariables(const std::string& menu);
  // What a transfer looks up for each variable of a transfer menu's list,
  // kept with the list: its parameter index (-1: none), the host's variable
  // (nullptr: none) and the position in the list of the first entry that
  // names the same variable.
  struct MenuEntry {
    std::int64_t index = -1;
    Variable* variable = nullptr;
    std::size_t first = 0;
  };
  const std::vector<MenuEntry>& MenuEntries(const std::string& menu) { return KeptMenuOf(menu).entries; }

  // Who is told of each value an upload or download moves (none: nobody).
  // `job` names the transfer in what the observer is told ("upload").
  void SetProgress(ProgressObserver* observer) { progress_ = observer; }
  ProgressObserver* progress() const { return progress_; }

  const std::map<std::string, std::int64_t>& indexes() const { return indexes_; }
  Host& host() { return host_; }
  MethodRuntime& runtime() { return runtime_; }

 private:
  // Command 170 or 171 for the variable under its parameter index.
  Step Exchange(const std::string& variable, int command);
  // The same with the index already looked up (-1: none, nothing is sent).
  Step Exchange(const std::string& variable, std::int64_t index, int command);
  // The same into a fresh step where the caller keeps it, with the room of
  // an outcome the caller keeps.
  void Exchange(const std::string& variable, std::int64_t index, int command, CommandOutcome& outcome, Step& step);
  // Runs a hook with __DDC__abort_process reset to 0 first; the reason it
  // left, or a failed step of it, goes into the report.
  void RunHook(const std::string& method, TransferReport& report);
  TransferReport DownloadList(const std::set<std::string>* only);
  // Tells the progress display, if any, that a transfer moved on; kept
  // inline so that a job without one pays a test per step, not a call.
  void Moved(const char* job, const std::string& item, std::size_t done, std::size_t total) {
    if (progress_) ShowProgress(job, item, done, total);
  }
  void ShowProgress(const char* job, const std::string& item, std::size_t done, std::size_t total);
  std::vector<std::string> Actions(const std::string& variable, int which);

  // A transfer menu's list and the values it was computed from.
  struct KeptMenu {
    bool kept = false;  // false: computed from more than values; compute again
    std::vector<std::pair<Ptr<Variable>, Variant>> read;
    std::vector<std::string> variables;
    std::vector<MenuEntry> entries;  // one for each of `variables`
  };
  const KeptMenu& KeptMenuOf(const std::string& menu);

  Host& host_;
  MethodRuntime& runtime_;
  std::map<std::string, std::int64_t> indexes_;
  Variable* index_variable_ = nullptr;  // variable_array_index (nullptr: the module has none)
  ProgressObserver* progress_ = nullptr;
  std::map<std::string, KeptMenu, std::less<>> menus_;
};

}  // namespace host
